// The web build end to end, in Debian's headless Chromium on a phone-sized page with touch: the
// page loads to the home menu; a tap on Play starts the countdown; a held touch makes the runner
// move; the race on screen is a real picture; after a reload with the network gone the game
// starts from the service worker's copies and the saved game (coins, level, the first start's
// settings) is still there; a win is still there after the browser is killed a second later; a
// saved game in full local storage is still played.
//
//   make web-check        (or: cd tests/web && node --test e2e.test.mjs, after make web)
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {chromium} from 'playwright-core';

import {chromiumPath, Events, launch, phone, serve} from './harness.mjs';
import {colourStats, decodePng} from './png.mjs';

let server, browser, context, page, events, cdp;

before(async () => {
  server = await serve();
  browser = await launch();
  context = await browser.newContext(phone);
  page = await context.newPage();
  events = new Events(page);
  cdp = await context.newCDPSession(page);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// A finger on the screen that stays down until lifted (playwright's touchscreen only taps).
async function touch(type, x, y) {
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: type === 'touchEnd' ? [] : [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}],
  });
}

async function playButton() {
  const rect = await page.evaluate(() => window.stickdash.locate('btnPlay'));
  assert.ok(rect, 'the home menu shows a Play button');
  return {x: rect.x + rect.width / 2, y: rect.y + rect.height / 2};
}

const level = (e) => e.event === 'scene_loaded' && e.index >= 1;

test('the page loads to the home menu with a full-screen canvas', async () => {
  await page.goto(server.url);
  await events.wait(level, {what: 'a level scene'});
  await page.waitForFunction(() => performance.getEntriesByName('stickdash-interactive').length > 0);

  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
      scrollable: document.scrollingElement.scrollHeight > innerHeight,
      loadingShown: !document.getElementById('loading').classList.contains('done')};
  });
  assert.deepEqual(canvas, {width: phone.viewport.width * phone.deviceScaleFactor,
    height: phone.viewport.height * phone.deviceScaleFactor, cssWidth: phone.viewport.width,
    cssHeight: phone.viewport.height, scrollable: false, loadingShown: false});
  // Offline play: the service worker holds every file of this version.
  const cached = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const cache = await caches.open(names.find((n) => n.startsWith('stickdash-')));
    return (await cache.keys()).map((r) => new URL(r.url).pathname).sort();
  });
  for (const file of ['/', '/index.html', '/manifest.webmanifest', '/stickdash.data', '/stickdash.js',
    '/stickdash.wasm'])
    assert.ok(cached.includes(file), `${file} is cached for offline play (cached: ${cached})`);
  assert.deepEqual(events.of('error'), []);
});

test('a tap on Play starts the countdown', async () => {
  assert.equal(events.of('countdown').length, 0, 'no countdown before the tap');
  const play = await playButton();
  await page.touchscreen.tap(play.x, play.y);
  const first = await events.wait('countdown', {timeout: 5000});
  assert.equal(first.image, 0);
});

test('a held touch makes the runner move; without one it waits', async () => {
  await events.wait('race_started', {timeout: 15000});
  const centre = {x: phone.viewport.width / 2, y: phone.viewport.height * 0.7};
  const since = events.list.length;
  const progress = () => events.list.slice(since).filter((e) => e.event === 'progress').map((e) => e.percent);

  // No finger: the runner waits at the start.
  await page.waitForTimeout(1200);
  const idle = progress();
  assert.ok(idle.length >= 2, `progress is reported while the race runs (${idle.length} reports)`);
  assert.ok(idle[idle.length - 1] - idle[0] < 0.002, `the runner stays without a finger: ${idle}`);

  await touch('touchStart', centre.x, centre.y);
  await page.waitForTimeout(2500);
  const held = progress().slice(idle.length);
  assert.ok(held.length >= 3, `progress is reported while the finger is down (${held.length} reports)`);
  assert.ok(held[held.length - 1] > idle[idle.length - 1] + 0.01, `the runner moves with the finger: ${held}`);
  for (let i = 1; i < held.length; ++i) assert.ok(held[i] >= held[i - 1] - 1e-9, `progress rises: ${held}`);
});

test('the race on screen is a real picture', async () => {
  const shot = decodePng(await page.screenshot());
  assert.equal(shot.width, phone.viewport.width * phone.deviceScaleFactor);
  const stats = colourStats(shot);
  assert.ok(stats.colours >= 40 && stats.topShare < 0.7,
    `the picture shows a scene, not a plain surface: ${JSON.stringify(stats)}`);
});

test('the saved game survives a reload, offline', async () => {
  await touch('touchEnd', 0, 0);
  // What the game wrote at its first start, and coins and a level as a player would have them
  // (written through the game's store, as the simulator's script lines do).
  await page.evaluate(() => window.stickdash.setPrefs({NumCoin: 1234, LevelMax: 0}));
  const before = await page.evaluate(() => window.stickdash.prefs());
  assert.deepEqual(before.NumCoin, {type: 'int', value: 1234});
  assert.deepEqual(before.MusicVolum, {type: 'float', value: 0.5});

  // With the network gone: the service worker serves the whole game.
  const since = events.list.length;
  await context.setOffline(true);
  try {
    await page.reload();
    await events.wait((e) => events.list.indexOf(e) >= since && level(e), {what: 'the level after the reload'});
  } finally {
    await context.setOffline(false);
  }
  assert.deepEqual(await page.evaluate(() => window.stickdash.prefs()), before);
  // The stored level decides the scene the game opens, and the first-start defaults did not
  // replace the saved game.
  const opened = events.list.slice(since).find(level);
  assert.equal(opened.index, before.LevelMax.value + 1);
  assert.deepEqual(events.list.slice(since).filter((e) => e.event === 'prefs').map((e) => e.key), []);
});

// --- The saved game on disk -------------------------------------------------------------------

// A Chromium of its own on a profile folder, which a test can kill like a crash: every process
// of it at once, by SIGKILL.
async function ownBrowser(profile) {
  const child = spawn(chromiumPath(), ['--headless=new', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
    '--no-first-run', '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required', '--no-sandbox',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', 'about:blank'],
  {detached: true, stdio: ['ignore', 'ignore', 'pipe']});
  const endpoint = await new Promise((resolve, reject) => {
    let err = '';
    const timer = setTimeout(() => reject(new Error(`Chromium did not start: ${err}`)), 20000);
    child.stderr.on('data', (chunk) => {
      err += chunk;
      const m = /DevTools listening on (ws:\S+)/.exec(err);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
  });
  const cdpBrowser = await chromium.connectOverCDP(endpoint);
  const own = await cdpBrowser.contexts()[0].newPage();
  await own.setViewportSize(phone.viewport);
  const session = await own.context().newCDPSession(own);
  await session.send('Emulation.setTouchEmulationEnabled', {enabled: true});
  return {page: own, events: new Events(own), session,
    kill: () => new Promise((done) => {
      child.once('exit', () => done());
      process.kill(-child.pid, 'SIGKILL');
    })};
}

test('a win is kept when the browser is killed a second after it', {timeout: 180000}, async () => {
  const profile = mkdtempSync(join(tmpdir(), 'sd-profile-'));
  try {
    const first = await ownBrowser(profile);
    let coins;
    try {
      await first.page.goto(server.url);
      await first.events.wait(level, {what: 'a level scene', timeout: 60000});
      const rect = await first.page.evaluate(() => window.stickdash.locate('btnPlay'));
      const at = {x: rect.x + rect.width / 2, y: rect.y + rect.height / 2};
      const finger = (type, x, y) => first.session.send('Input.dispatchTouchEvent', {type,
        touchPoints: type === 'touchEnd' ? [] : [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}]});
      await finger('touchStart', at.x, at.y);
      await finger('touchEnd', at.x, at.y);
      await first.events.wait('race_started', {timeout: 20000});
      // Held all the way: level 1 has nothing that knocks a runner down. The win screen pays.
      await finger('touchStart', phone.viewport.width / 2, phone.viewport.height * 0.7);
      const paid = await first.events.wait((e) => e.event === 'prefs' && e.key === 'NumCoin',
        {what: 'the win\'s coins', timeout: 120000});
      coins = paid.value;
      assert.equal(coins, 150, 'a first win pays 150 coins');
      await first.page.waitForTimeout(1000);
    } finally {
      await first.kill();
    }

    const second = await ownBrowser(profile);
    try {
      await second.page.goto(server.url);
      await second.events.wait(level, {what: 'a level scene', timeout: 60000});
      const prefs = await second.page.evaluate(() => window.stickdash.prefs());
      assert.deepEqual(prefs.NumCoin, {type: 'int', value: coins}, 'the win survived the kill');
      assert.deepEqual(prefs.MusicVolum, {type: 'float', value: 0.5}, 'and so did the first start');
    } finally {
      await second.kill();
    }
  } finally {
    rmSync(profile, {recursive: true, force: true});
  }
});

test('a browser whose local storage is full still plays the saved game', async () => {
  // An older visit's saved game in local storage, then the storage filled to the last byte.
  const saved = {'stickdash/NumCoin': 'i:777', 'stickdash/firstPlayGame': 'i:1', 'stickdash/MusicVolum': 'f:0.25',
    'stickdash/SoundVolum': 'f:0.75', 'stickdash/LevelMax': 'i:2'};
  for (const hideIndexedDb of [false, true]) {
    const own = await browser.newContext(phone);
    try {
      if (hideIndexedDb) await own.addInitScript(() => Object.defineProperty(window, 'indexedDB', {value: undefined}));
      const p = await own.newPage();
      const ev = new Events(p);
      await p.goto(server.url + 'manifest.webmanifest');
      await p.evaluate((entries) => {
        for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
        for (let size = 1 << 20, i = 0; size >= 1; size >>= 1)
          for (;;) {
            try {
              localStorage.setItem(`fill${i++}`, 'x'.repeat(size));
            } catch {
              break;
            }
          }
      }, saved);
      await p.goto(server.url);
      const opened = await ev.wait(level, {what: 'a level scene', timeout: 60000});
      assert.equal(opened.index, 3, 'the stored level decides the scene');
      const prefs = await p.evaluate(() => window.stickdash.prefs());
      assert.deepEqual(prefs.NumCoin, {type: 'int', value: 777});
      assert.deepEqual(prefs.MusicVolum, {type: 'float', value: 0.25});
      const full = ev.log.filter((l) => l.includes('local storage is full'));
      assert.equal(full.length, hideIndexedDb ? 1 : 0, `said once, when local storage is the store:\n${ev.log.join('\n')}`);
    } finally {
      await own.close();
    }
  }
});
