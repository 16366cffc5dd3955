#!/usr/bin/env python3
"""Checks which code may include which headers.

    python3 tools/checks/includes.py --parts build/parts.json [--root .] [file ...]

The build writes parts.json (every engine module, backend, the game and the simulator, with the
folder it builds, the platform libraries it wraps and the parts it may use). The rules:

  - a platform header (SQLite, Bullet, OpenAL, GL/GLES/EGL, GLFW, emscripten) is included only by
    the part that wraps that library; engine modules may also include emscripten's headers for
    their web-only code, the desktop and web programs for their window or page. The game,
    apps/common/, the simulator, the benchmarks and the tests include none,
    except the backend tests listed in tests/CMakeLists.txt, for their backend's library;
  - an engine module includes only its own headers and those of the modules it uses;
  - the engine includes nothing of the game, the programs or the tests; the game includes no
    backend header and nothing of the programs or the tests;
  - every unit under engine/ belongs to a declared module or backend (a unit in an undeclared
    subfolder would silently not be built);
  - the drawing backend reaches neither the adverts, nor physics, nor the start-up systems, not even
    through the parts it uses (NEVER_REACHES): it draws what the render system and the interface
    give it;
  - no program reaches another program's folder: a file in apps/<program>/ includes only its own
    folder's headers and those of apps/common/ (what the programs share), a file in apps/common/
    none of a program's, and a program built from apps/<program>/ links no part of another
    program's folder (the "programs" of parts.json).

Prints one line per broken rule (file:line: what and why) and exits with 1 when there is any.
With file arguments only those files are checked.
"""
import argparse
import json
import os
import re
import sys

PLATFORM = {
    "sqlite": re.compile(r"^sqlite3(ext)?\.h$"),
    "bullet": re.compile(r"^(bullet/|LinearMath/|BulletCollision/|BulletDynamics/|BulletSoftBody/|bt\w+\.h$)"),
    "openal": re.compile(r"^(AL/|(al|alc|alext|efx)\.h$)"),
    "gl": re.compile(r"^(GL/|GLES\d*/|EGL/|KHR/)"),
    "glfw": re.compile(r"^GLFW/"),
    "emscripten": re.compile(r"^emscripten(\.h$|/)"),
}
SHOWN = {"sqlite": "SQLite", "bullet": "Bullet", "openal": "OpenAL", "gl": "GL", "glfw": "GLFW",
         "emscripten": "emscripten"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SCANNED = ("engine", "game", "apps", "tests", "bench")
# The folder below apps/ that every program shares, and the programs that open a window or a page
# themselves (their units include GLFW, GL and emscripten; the parts in their folders are kept
# clean by the build, sd_no_platform_headers).
SHARED_APPS = "common"
WINDOWED = ("desktop", "web")
# Parts that must not reach others, directly or through what they use.
NEVER_REACHES = {"render_gl": ("ads", "physics", "runtime")}
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".inl")


def platform_of(header):
    for name, pattern in PLATFORM.items():
        if pattern.search(header):
            return name
    return None


class Rules:
    def __init__(self, parts, platform_tests):
        self.parts = parts
        self.platform_tests = platform_tests
        # Longest folder first, so a backend's folder wins over its module's.
        self.by_folder = sorted(((p["folder"], name) for name, p in parts.items() if p["folder"]),
                                key=lambda fp: -len(fp[0]))

    def part_of(self, path):
        """The part that builds `path` (a path relative to the root), or None."""
        folder = os.path.dirname(path)
        for f, name in self.by_folder:
            kind = self.parts[name]["kind"]
            if kind in ("module", "backend"):
                if folder == f:  # engine parts build only the units directly in their folder
                    return name
            elif folder == f or folder.startswith(f + "/"):
                return name
        return None

    def engine_part_of_header(self, header):
        """The engine part whose folder holds `header` ("engine/..." include paths)."""
        return self.part_of(header) if header.startswith("engine/") else None

    def check(self, path, lines):
        problems = []
        part = self.part_of(path)
        info = self.parts.get(part) if part else None
        kind = info["kind"] if info else None
        top = path.split("/")[0]
        if top == "engine" and kind not in ("module", "backend"):
            if path.endswith((".cpp", ".cc")):
                problems.append((0, "is under engine/ but in no declared module or backend folder, so it is "
                                    "not built (declare the backend in engine/CMakeLists.txt)"))
            return problems
        allowed_platform = set(info["platform"]) if info else set()
        if kind == "module":
            allowed_platform.add("emscripten")
        if top == "tests":
            allowed_platform |= set(self.platform_tests.get(path, []))
        program = program_of(path)
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            header = m.group(2)
            shown = m.group(1) + header + (">" if m.group(1) == "<" else '"')
            platform = platform_of(header)
            if platform and program in WINDOWED:
                platform = None  # the window, the page and the loop are the program's own
            if platform and platform not in allowed_platform:
                if top == "engine":
                    why = f"engine part '{part}' does not wrap {platform} (only a part declared with " \
                          f"PLATFORM {platform} in engine/CMakeLists.txt may include its headers)"
                elif top == "tests":
                    why = f"this test is not declared a backend test for {SHOWN[platform]} (sd_platform_test in " \
                          "tests/CMakeLists.txt)"
                else:
                    why = f"{info['folder'] if info else top}/ reaches the platform only through the engine"
                problems.append((number, f"includes {shown} ({SHOWN[platform]}): {why}"))
                continue
            if m.group(1) != '"':
                continue
            target_top = header.split("/")[0]
            reached = program_of(header)
            if program and reached and reached not in (program, SHARED_APPS):
                if program == SHARED_APPS:
                    why = f"apps/{SHARED_APPS}/ is shared by every program and reaches none of their folders"
                else:
                    why = f"a program reaches only its own folder and apps/{SHARED_APPS}/ (apps/{program}/ is " \
                          f"one program, apps/{reached}/ another)"
                problems.append((number, f"includes {shown}: {why}"))
                continue
            if top == "engine" and target_top in ("game", "apps", "tests", "bench"):
                problems.append((number, f"includes {shown}: the engine knows nothing of {target_top}/"))
                continue
            if top == "game" and target_top in ("apps", "tests", "bench"):
                problems.append((number, f"includes {shown}: the game knows nothing of {target_top}/"))
                continue
            used = self.engine_part_of_header(header)
            if not used:
                continue
            used_kind = self.parts[used]["kind"]
            if kind in ("module", "backend") and used != part and used not in info["uses"]:
                problems.append((number, f"includes {shown}: engine part '{part}' does not use '{used}' "
                                         f"(its USES in engine/CMakeLists.txt: {', '.join(info['uses']) or 'none'})"))
            elif top == "game" and used_kind == "backend":
                problems.append((number, f"includes {shown}: backend '{used}' is picked by the program, never "
                                         "used by the game"))
        return problems


def program_of(path):
    """The folder below apps/ that `path` is in ("desktop", "common", ...), or None."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "apps" else None


def linking_problems(parts, programs):
    """A program of apps/<name>/ that links a part of another program's folder."""
    problems = []
    for name, program in sorted(programs.items()):
        own = program_of(program["folder"] + "/x")
        if not own:
            continue
        for part in program["parts"]:
            other = program_of(parts.get(part, {}).get("folder", "") + "/x")
            if other and other not in (own, SHARED_APPS):
                problems.append(f"program '{name}' ({program['folder']}/) links part '{part}' of apps/{other}/: "
                                f"a program links only its own folder's parts and those of apps/{SHARED_APPS}/")
    return problems


def files_under(root, folders):
    for folder in folders:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for f in sorted(files):
                if f.endswith(SOURCE):
                    yield os.path.relpath(os.path.join(base, f), root).replace(os.sep, "/")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--parts", required=True, help="parts.json written by the build")
    ap.add_argument("--root", default=os.getcwd(), help="the source tree")
    ap.add_argument("files", nargs="*", help="files to check (relative to the root); default: all")
    args = ap.parse_args()
    with open(args.parts) as f:
        data = json.load(f)
    rules = Rules(data["parts"], data.get("platform_tests", {}))
    root = os.path.abspath(args.root)
    paths = args.files or list(files_under(root, SCANNED))
    count = 0
    for part, banned in NEVER_REACHES.items():
        uses = data["parts"].get(part, {}).get("uses", [])
        for other in banned:
            if other in uses:
                print(f"engine/CMakeLists.txt: part '{part}' reaches '{other}' (it uses: {', '.join(uses)}); "
                      f"it must reach none of {', '.join(banned)}")
                count += 1
    if not args.files:
        for message in linking_problems(data["parts"], data.get("programs", {})):
            print(f"apps/CMakeLists.txt: {message}")
            count += 1
    for path in paths:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for number, message in rules.check(path, lines):
            print(f"{path}:{number}: {message}" if number else f"{path}: {message}")
            count += 1
    if count:
        print(f"includes: {count} broken rule(s) in {len(paths)} files", file=sys.stderr)
        return 1
    print(f"includes: {len(paths)} files follow the rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
