// Shared by the end-to-end test and the benchmark: the site served by scripts/serve-web.py on a
// free port of the loopback address, Debian's Chromium driven by playwright-core, a phone-sized
// page with touch, and the game's event lines read from the console.
import {spawn} from 'node:child_process';
import {accessSync, constants, existsSync} from 'node:fs';
import {delimiter, dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '..', '..');
export const site = resolve(process.env.SD_WEB_SITE || join(repo, 'build-web'));

// The browser the machine has: $CHROMIUM, else `chromium` on PATH, else /usr/bin/chromium. Never
// a download of playwright's own.
export function chromiumPath() {
  const candidates = [];
  if (process.env.CHROMIUM) candidates.push(process.env.CHROMIUM);
  for (const dir of (process.env.PATH || '').split(delimiter)) if (dir) candidates.push(join(dir, 'chromium'));
  candidates.push('/usr/bin/chromium');
  for (const c of candidates) {
    try {
      accessSync(c, constants.X_OK);
      return c;
    } catch {
      // next
    }
  }
  throw new Error('no Chromium found (install Debian\'s chromium package, or set CHROMIUM)');
}

// Starts the site's server; resolves to {url, stop}.
export function serve() {
  if (!existsSync(join(site, 'index.html'))) throw new Error(`${site}/index.html is missing: run make web`);
  return new Promise((resolvePromise, reject) => {
    const child = spawn('python3', [join(repo, 'scripts', 'serve-web.py'), '--dir', site, '--host', '127.0.0.1',
      '--port', '0', '--quiet'], {stdio: ['ignore', 'pipe', 'inherit']});
    let out = '';
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error('the server did not start within 10 s'));
    }, 10000);
    child.on('exit', (code) => reject(new Error(`the server stopped (exit ${code}): ${out}`)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolvePromise({
          url: m[1],
          stop: () => new Promise((done) => {
            child.removeAllListeners('exit');
            child.once('exit', () => done());
            child.kill('SIGTERM');
          }),
        });
      }
    });
  });
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // The game's sound may start before a touch in a test.
    args: ['--autoplay-policy=no-user-gesture-required', '--no-sandbox', '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
}

// A portrait phone: 360 × 740 CSS pixels at 2 device pixels each, with touch.
export const phone = {
  viewport: {width: 360, height: 740},
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
  userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36',
};

// The game's event lines ({"t", "frame", "event", ...}) as they reach the console, and a way to
// wait for one.
export class Events {
  constructor(page) {
    this.list = [];
    this.log = [];
    this.waiters = [];
    page.on('console', (msg) => {
      const text = msg.text();
      this.log.push(`[${msg.type()}] ${text}`);
      if (!text.startsWith('{')) return;
      let e;
      try {
        e = JSON.parse(text);
      } catch {
        return;
      }
      if (typeof e.event !== 'string') return;
      this.list.push(e);
      for (const w of [...this.waiters]) {
        if (w.match(e)) {
          this.waiters.splice(this.waiters.indexOf(w), 1);
          clearTimeout(w.timer);
          w.resolve(e);
        }
      }
    });
    page.on('pageerror', (err) => this.log.push(`[pageerror] ${err.message}`));
  }

  of(kind) {
    return this.list.filter((e) => e.event === kind);
  }

  // The first event (from now on, or already seen when `past`) for which match(e) holds.
  wait(match, {timeout = 20000, past = true, what = 'an event'} = {}) {
    if (typeof match === 'string') {
      const kind = match;
      what = kind;
      match = (e) => e.event === kind;
    }
    if (past) {
      const seen = this.list.find(match);
      if (seen) return Promise.resolve(seen);
    }
    return new Promise((resolvePromise, reject) => {
      const w = {match, resolve: resolvePromise};
      this.waiters.push(w);
      w.timer = setTimeout(() => {
        const i = this.waiters.indexOf(w);
        if (i < 0) return;
        this.waiters.splice(i, 1);
        const recent = this.list.filter((e) => e.event !== 'progress').slice(-30).map((e) => JSON.stringify(e));
        const last = this.of('progress').slice(-1).map((e) => JSON.stringify(e));
        reject(new Error(`no ${what} within ${timeout} ms; the game's last events:\n${recent.concat(last).join('\n')}` +
          `\nthe console's last lines:\n${this.log.slice(-10).join('\n')}`));
      }, timeout);
    });
  }
}
