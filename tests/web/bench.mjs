// The web build's figures, on the site served by scripts/serve-web.py, in Debian's headless
// Chromium on a phone-sized page, ending with one table (median and spread of each):
//   - a first visit (fresh browser profile, nothing cached), RUNS times: what it downloads before
//     the game is interactive, as sent (brotli where the browser takes it); the time from the start
//     of navigation to the first interactive frame (the first frame of the level, whose Play button
//     takes taps); the longest task of the page's main thread before then, and the blocking time
//     its tasks make four times longer (Lighthouse's TBT from a trace of this run);
//   - the page's main thread per frame on the home view and mid-race on level 30, as it runs and
//     with the CPU throttled 4x (the DevTools protocol's stand-in for a mid-range phone);
//   - Lighthouse on its mobile profile, LIGHTHOUSE_RUNS times (3; 0 leaves it out): the four
//     category scores, LCP, TBT, TTI and the transfer size.
//
//   make bench-web            (RUNS=N for more visits)
import {audit, categories} from './lighthouse.mjs';
import {Events, launch, phone, serve} from './harness.mjs';

const runs = Math.max(1, Number(process.env.RUNS || 5));
const lighthouseRuns = Math.max(0, Number(process.env.LIGHTHOUSE_RUNS ?? 3));
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
const ms = (n) => `${n.toFixed(n < 20 ? 1 : 0)} ms`;
const s = (n) => `${(n / 1000).toFixed(2)} s`;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// The main thread's tasks (the trace's RunTask events) from the navigation to the time `go`
// returns: the longest, and the blocking time they would add on a CPU four times slower (what
// Lighthouse's mobile profile simulates): the sum over tasks of 4 × length − 50 ms, where positive.
// It moves much less with the machine's load than Lighthouse's own figure.
async function traced(page, cdp, go) {
  const events = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {transferMode: 'ReportEvents',
    traceConfig: {includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline',
      'blink.user_timing']}});
  const end = await go();
  await cdp.send('Tracing.end');
  await complete;
  // The page's main thread: of the renderers' main threads (a browser may run several), the busiest.
  const busy = new Map();
  for (const e of events)
    if (e.name === 'RunTask' && e.dur) busy.set(`${e.pid}/${e.tid}`, (busy.get(`${e.pid}/${e.tid}`) || 0) + e.dur);
  const main = events.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
    .sort((a, b) => (busy.get(`${b.pid}/${b.tid}`) || 0) - (busy.get(`${a.pid}/${a.tid}`) || 0))[0];
  const start = Math.max(...events.filter((e) => e.name === 'navigationStart').map((e) => e.ts));
  const tasks = events.filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.name === 'RunTask' &&
    e.dur && e.ts >= start && e.ts - start <= end * 1000);
  return {longest: tasks.reduce((m, t) => Math.max(m, t.dur / 1000), 0),
    blocking: tasks.reduce((n, t) => n + Math.max(0, 4 * t.dur / 1000 - 50), 0)};
}

async function visit(browser, url) {
  // The service worker's own copies of the files (revalidations of what the page just fetched)
  // would be counted in its own target: the page's downloads are the player's wait.
  const context = await browser.newContext({...phone, serviceWorkers: 'block'});
  const page = await context.newPage();
  const events = new Events(page);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  const requests = new Map();
  cdp.on('Network.responseReceived', (e) => {
    const name = new URL(e.response.url).pathname.replace(/^\//, '') || '(page)';
    const h = e.response.headers;
    requests.set(e.requestId, {name, encoding: h['Content-Encoding'] || h['content-encoding'] || 'identity', bytes: 0});
  });
  cdp.on('Network.loadingFinished', (e) => {
    const r = requests.get(e.requestId);
    if (r) r.bytes = e.encodedDataLength;
  });
  let marks;
  const {longest, blocking} = await traced(page, cdp, async () => {
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName('stickdash-interactive').length > 0,
      null, {timeout: 30000});
    marks = await page.evaluate(() => Object.fromEntries(['downloaded', 'runtime', 'started', 'interactive']
      .map((m) => [m, performance.getEntriesByName('stickdash-' + m)[0]?.startTime ?? NaN])));
    return marks.interactive;
  });
  const files = [...requests.values()];
  const errors = events.of('error');
  await context.close();
  return {ms: marks.interactive, marks, files, bytes: files.reduce((n, f) => n + f.bytes, 0), errors, longest,
    blocking};
}

// The main thread's busy time per frame over three windows of two seconds: as it runs, then with
// the CPU throttled 4x. `settle` brings the page to the moment measured.
async function frameCost(browser, url, settle) {
  const context = await browser.newContext({...phone, serviceWorkers: 'block'});
  await context.addInitScript(() => {
    window.sdFrames = 0;
    const count = () => {
      ++window.sdFrames;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  });
  const page = await context.newPage();
  const events = new Events(page);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('stickdash-interactive').length > 0, null,
    {timeout: 30000});
  await settle(page, events, cdp);
  const out = {};
  for (const rate of [1, 4]) {
    await cdp.send('Emulation.setCPUThrottlingRate', {rate});
    await page.waitForTimeout(500);
    const windows = [];
    for (let i = 0; i < 3; ++i) {
      const busy0 = (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
      const frames0 = await page.evaluate(() => window.sdFrames);
      await page.waitForTimeout(2000);
      const busy1 = (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
      const frames1 = await page.evaluate(() => window.sdFrames);
      windows.push((busy1 - busy0) * 1000 / Math.max(1, frames1 - frames0));
    }
    out[rate] = windows;
  }
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
  await context.close();
  return out;
}

// A finger on the screen that stays down until lifted.
const touch = (cdp, type, x, y) => cdp.send('Input.dispatchTouchEvent', {type,
  touchPoints: type === 'touchEnd' ? [] : [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}]});

const homeView = async (page) => page.waitForTimeout(1000);

// Level 30 (the saved game says 29 are done), Play, then the finger held for eight seconds.
async function midRace(page, events, cdp) {
  await page.evaluate(() => window.stickdash.setPrefs({LevelMax: 29}));
  const since = events.list.length;
  await page.reload();
  await events.wait((e) => events.list.indexOf(e) >= since && e.event === 'scene_loaded' && e.index === 30,
    {what: 'level 30', timeout: 30000});
  await page.waitForFunction(() => performance.getEntriesByName('stickdash-interactive').length > 0);
  const rect = await page.evaluate(() => window.stickdash.locate('btnPlay'));
  await page.touchscreen.tap(rect.x + rect.width / 2, rect.y + rect.height / 2);
  await events.wait((e) => events.list.indexOf(e) >= since && e.event === 'race_started', {timeout: 20000});
  await touch(cdp, 'touchStart', phone.viewport.width / 2, phone.viewport.height * 0.7);
  await page.waitForTimeout(8000);
}

const server = await serve();
const rows = [];
const row = (name, values, show, target, ok) => {
  const m = median(values);
  const spread = values.length > 1 ? `${show(Math.min(...values))} – ${show(Math.max(...values))}` : '';
  rows.push([name, show(m), spread, target, target ? (ok(m) ? 'meets' : 'MISSES') : '']);
};
try {
  const browser = await launch();
  let visits, home, race;
  try {
    visits = [];
    for (let i = 0; i < runs; ++i) visits.push(await visit(browser, server.url));
    home = await frameCost(browser, server.url, homeView);
    race = await frameCost(browser, server.url, midRace);
  } finally {
    await browser.close();
  }
  const first = visits[0];
  if (first.errors.length) console.log('the game reported errors:', JSON.stringify(first.errors));
  console.log(`web build, first visit, ${runs} run(s), phone ${phone.viewport.width}x${phone.viewport.height}` +
    ` at ${phone.deviceScaleFactor}x; transferred before the first interactive frame:`);
  for (const f of first.files.sort((a, b) => b.bytes - a.bytes))
    console.log(`  ${f.name.padEnd(24)} ${kb(f.bytes).padStart(8)}  ${f.encoding}`);
  const at = (m) => median(visits.map((r) => r.marks[m])).toFixed(0);
  console.log(`  runs: ${visits.map((r) => r.ms.toFixed(0)).join(', ')} ms to the first interactive frame; median ` +
    `milestones: files downloaded ${at('downloaded')} ms, runtime ready ${at('runtime')} ms, first frame ` +
    `${at('started')} ms, level interactive ${at('interactive')} ms`);

  row('first visit downloads', visits.map((r) => r.bytes), kb, '<= 900 KB', (v) => v <= 900 * 1024);
  row('first interactive frame', visits.map((r) => r.ms), ms, '<= 700 ms', (v) => v <= 700);
  row('longest task before it', visits.map((r) => r.longest), ms, '<= 50 ms', (v) => v <= 50);
  row('  its tasks blocking, CPU 4x slower', visits.map((r) => r.blocking), ms, '<= 300 ms', (v) => v <= 300);
  row('main thread/frame, home', home[1], ms, '<= 4 ms', (v) => v <= 4);
  row('main thread/frame, level 30', race[1], ms, '<= 4 ms', (v) => v <= 4);
  row('  the same, CPU 4x slower, home', home[4], ms, '<= 10 ms', (v) => v <= 10);
  row('  the same, CPU 4x slower, level 30', race[4], ms, '<= 10 ms', (v) => v <= 10);

  if (lighthouseRuns > 0) {
    const audits = [];
    for (let i = 0; i < lighthouseRuns; ++i) {
      const a = await audit(server.url);
      audits.push(a);
      console.log(`lighthouse run ${i + 1}: ` + categories.map((c) => `${c} ${a.scores[c].toFixed(2)}`).join(', ') +
        `; LCP ${s(a.lcp)}, TBT ${a.tbt.toFixed(0)} ms, TTI ${s(a.tti)}, transfer ${kb(a.bytes)}` +
        (a.failing.length ? `; below 1: ${a.failing.join(', ')}` : ''));
    }
    const l = audits[0].lhr;
    console.log(`lighthouse ${l.lighthouseVersion}, mobile profile (simulated slow 4G, CPU 4x slower), ` +
      `${l.environment.hostUserAgent.match(/Chrome\/[\d.]+/)?.[0] ?? 'Chromium'}`);
    const score = (v) => v.toFixed(2);
    const targets = {performance: 0.9, accessibility: 0.95, 'best-practices': 1, seo: 1};
    for (const c of categories)
      row(`lighthouse ${c}`, audits.map((a) => a.scores[c]), score, `>= ${score(targets[c])}`, (v) => v >= targets[c]);
    row('lighthouse LCP', audits.map((a) => a.lcp), s, '<= 2.50 s', (v) => v <= 2500);
    row('lighthouse TBT', audits.map((a) => a.tbt), ms, '<= 300 ms', (v) => v <= 300);
    row('lighthouse TTI', audits.map((a) => a.tti), s, '', null);
    row('lighthouse transfer size', audits.map((a) => a.bytes), kb, '', null);
  }

  const widths = [0, 1, 2, 3].map((i) => Math.max(...rows.map((r) => r[i].length), 6));
  console.log(`\nfigure${' '.repeat(widths[0] - 6)}  ${'median'.padStart(widths[1])}  ${'spread'.padEnd(widths[2])}  ` +
    'target');
  for (const r of rows)
    console.log(`${r[0].padEnd(widths[0])}  ${r[1].padStart(widths[1])}  ${r[2].padEnd(widths[2])}  ` +
      `${r[3].padEnd(widths[3])}  ${r[4]}`);
} finally {
  await server.stop();
}
