"""The balance run's pictures: the plot of times and places per level (matplotlib) and the contact
sheet of the levels mid-race (Pillow). Debian's python3-matplotlib and python3-pil
(scripts/install-deps.sh)."""
import os

# The bots whose places the plot shows, with their colours; a row's other "<bot>_place" fields are
# drawn too, in the colours after these.
PLACES = [("smart", "#1e9646"), ("hold", "#eb8214")]
MORE_COLOURS = ["#8c3cc8", "#14a0b4", "#b43c78"]
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def _need(module):
    try:
        return __import__(module)
    except ImportError:
        raise SystemExit("balance: the pictures need %s (Debian's python3-pil and python3-matplotlib: "
                         "scripts/install-deps.sh)" % module)


def place_series(rows):
    """(bot, colour) for every bot with a place in the rows: the known bots first, then the rest."""
    found = [key[:-len("_place")] for key in rows[0] if key.endswith("_place")] if rows else []
    series = [(bot, colour) for bot, colour in PLACES if bot in found]
    others = [bot for bot in found if bot not in dict(PLACES)]
    return series + list(zip(others, MORE_COLOURS))


def plot(rows, path):
    """Winner's times against the intended ones (top) and the bots' places (bottom), per level."""
    _need("matplotlib")
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    levels = [r["level"] for r in rows]
    fig, (times, places) = plt.subplots(2, 1, figsize=(12.8, 8), dpi=100, sharex=True,
                                        gridspec_kw={"height_ratios": [3, 2]})
    fig.suptitle("Stick Dash campaign: times and places per level", fontweight="bold")

    times.bar(levels, [r["time"][1] - r["time"][0] for r in rows], bottom=[r["time"][0] for r in rows],
              width=0.6, color="#dce8f8", label="intended winner's time")
    timed = [r for r in rows if r["winner_med"] is not None]
    times.errorbar([r["level"] for r in timed], [r["winner_med"] for r in timed],
                   yerr=[[r["winner_med"] - r["winner_min"] for r in timed],
                         [r["winner_max"] - r["winner_med"] for r in timed]],
                   fmt="o", color="#286ec8", capsize=3, label="winner's time (median, range)")
    smart = [r for r in rows if r["smart_time"] is not None]
    times.scatter([r["level"] + 0.25 for r in smart], [r["smart_time"] for r in smart], marker="_", s=120,
                  linewidths=2.5, color="#1e9646", label="smart bot's time", zorder=3)
    times.set_ylabel("seconds")
    times.set_ylim(bottom=0)
    times.grid(axis="y", color="#ebebeb")
    times.legend(loc="upper left", ncol=3, frameon=False)

    series = place_series(rows)
    step = 0.5 / max(1, len(series))
    for k, (bot, colour) in enumerate(series):
        shift = (k - (len(series) - 1) / 2) * step
        places.scatter([r["level"] + shift for r in rows], [r[bot + "_place"] for r in rows], color=colour,
                       s=30, label="%s bot's place" % bot, zorder=3)
    places.scatter(levels, [r["runners"] for r in rows], marker="_", s=200, linewidths=2, color="#c83232",
                   label="last place (loss)")
    most = max(r["runners"] for r in rows)
    places.set_ylim(most + 1.5, 0.5)  # room under the last place for the legend
    places.set_yticks(range(1, most + 1))
    places.set_ylabel("place (1 is first)")
    places.set_xlabel("level")
    places.set_xticks(levels)
    places.grid(axis="y", color="#ebebeb")
    places.legend(loc="lower left", ncol=len(series) + 1, frameon=False)

    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def contact_sheet(rows, shots, path, columns=6):
    """The levels' pictures (PNG files, one a row of `rows`), six to a row, each under its number and
    name, on a dark sheet with a title."""
    _need("PIL")
    from PIL import Image, ImageDraw, ImageFont

    def font(size):
        return ImageFont.truetype(FONT, size) if os.path.exists(FONT) else ImageFont.load_default()

    pictures = [Image.open(s).convert("RGB") for s in shots]
    w, h = pictures[0].size
    label, gap, title = 30, 6, 44
    cols = min(columns, len(pictures))
    lines = (len(pictures) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * (w + gap) + gap, lines * (h + label + gap) + gap + title), (24, 26, 34))
    draw = ImageDraw.Draw(sheet)
    draw.text((sheet.width // 2, title // 2 + 2), "Stick Dash: the levels, mid-race", fill=(235, 235, 240),
              font=font(22), anchor="mm")
    for k, (row, picture) in enumerate(zip(rows, pictures)):
        x = gap + (k % cols) * (w + gap)
        y = title + gap + (k // cols) * (h + label + gap)
        sheet.paste(picture, (x, y + label))
        name = row["title"].split(": ", 1)[-1]
        draw.text((x + 4, y + label // 2), "%d %s" % (row["level"], name), fill=(255, 214, 90), font=font(15),
                  anchor="lm")
    sheet.save(path, optimize=True)
