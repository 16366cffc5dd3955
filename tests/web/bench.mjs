// The web build's two figures, from a first visit (fresh browser profile, nothing cached) of the
// page served by scripts/serve-web.py, in headless Chromium on a phone-sized page:
//   - what the page downloads before the game is interactive, as sent (gzip where the server
//     has a gzip copy), per file and in total; target at most 2 MB;
//   - the time from the start of navigation to the first interactive frame (the first frame of
//     the level, whose Play button takes taps); target at most 2 s.
//
//   make bench-web            (RUNS=N for more visits; the median and the slowest are shown)
import {Events, launch, phone, serve} from './harness.mjs';

const runs = Math.max(1, Number(process.env.RUNS || 5));
const limits = {bytes: 2 * 1024 * 1024, ms: 2000};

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
    requests.set(e.requestId, {name, encoding: e.response.headers['Content-Encoding'] ||
      e.response.headers['content-encoding'] || 'identity', bytes: 0});
  });
  cdp.on('Network.loadingFinished', (e) => {
    const r = requests.get(e.requestId);
    if (r) r.bytes = e.encodedDataLength;
  });
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('stickdash-interactive').length > 0,
    null, {timeout: 30000});
  const marks = await page.evaluate(() => Object.fromEntries(['downloaded', 'runtime', 'started', 'interactive']
    .map((m) => [m, performance.getEntriesByName('stickdash-' + m)[0]?.startTime ?? NaN])));
  const ms = marks.interactive;
  const files = [...requests.values()];
  const errors = events.of('error');
  await context.close();
  return {ms, marks, files, bytes: files.reduce((n, f) => n + f.bytes, 0), errors};
}

const kb = (n) => `${(n / 1024).toFixed(1)} KB`;

const server = await serve();
const browser = await launch();
try {
  const results = [];
  for (let i = 0; i < runs; ++i) results.push(await visit(browser, server.url));
  const first = results[0];
  if (first.errors.length) console.log('the game reported errors:', JSON.stringify(first.errors));
  console.log(`web build, first visit, ${runs} run(s), phone ${phone.viewport.width}x${phone.viewport.height}` +
    ` at ${phone.deviceScaleFactor}x`);
  console.log('transferred before the first interactive frame:');
  for (const f of first.files.sort((a, b) => b.bytes - a.bytes))
    console.log(`  ${f.name.padEnd(24)} ${kb(f.bytes).padStart(10)}  ${f.encoding}`);
  const times = results.map((r) => r.ms).sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const slowest = times[times.length - 1];
  const verdict = (ok) => (ok ? 'meets the target' : 'MISSES the target');
  console.log(`  total${' '.repeat(20)}${kb(first.bytes).padStart(10)}  (target <= ${kb(limits.bytes)}: ` +
    `${verdict(first.bytes <= limits.bytes)})`);
  console.log(`time to first interactive frame: median ${median.toFixed(0)} ms, slowest ${slowest.toFixed(0)} ms ` +
    `(target <= ${limits.ms} ms: ${verdict(median <= limits.ms)})`);
  console.log(`  runs: ${results.map((r) => r.ms.toFixed(0)).join(', ')} ms`);
  const at = (m) => {
    const v = results.map((r) => r.marks[m]).sort((a, b) => a - b);
    return v[Math.floor(v.length / 2)].toFixed(0);
  };
  console.log(`  median milestones: files downloaded ${at('downloaded')} ms, runtime ready ${at('runtime')} ms, ` +
    `first frame ${at('started')} ms, level interactive ${at('interactive')} ms`);
} finally {
  await browser.close();
  await server.stop();
}
