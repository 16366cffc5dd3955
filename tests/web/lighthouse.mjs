// Lighthouse, the web's standard audit, for bench.mjs (make bench-web): its default mobile
// profile (a mid-range phone: the CPU 4x slower, a slow 4G link of 1.6 Mbit/s with 150 ms round
// trips, simulated), in Debian's Chromium (never a download), pinned in package-lock.json.
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';

import {chromiumPath} from './harness.mjs';

// The flags of a closed network (no background connections) and a software WebGL; the sandbox
// cannot start as root, and only then is it turned off.
const flags = ['--headless=new', '--disable-gpu-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--ignore-gpu-blocklist', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-quic', '--no-first-run', '--no-default-browser-check'];
if (process.getuid?.() === 0) flags.push('--no-sandbox');

export const categories = ['performance', 'accessibility', 'best-practices', 'seo'];

// One audit of `url`: the category scores, LCP, FCP, TBT, TTI (ms), the transfer size (bytes), the
// longest main-thread task as Lighthouse simulates it, the audits below 1 and the whole report.
export async function audit(url) {
  const chrome = await chromeLauncher.launch({chromePath: chromiumPath(), chromeFlags: flags});
  try {
    const result = await lighthouse(url, {port: chrome.port, output: 'json', logLevel: 'error',
      onlyCategories: categories});
    const lhr = result.lhr;
    if (lhr.runtimeError) throw new Error(`lighthouse: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
    const a = lhr.audits;
    const failing = Object.values(a).filter((x) => x.score !== null && x.score < 1 &&
      x.scoreDisplayMode !== 'informative' && x.scoreDisplayMode !== 'manual' &&
      lhr.categories.accessibility.auditRefs.concat(lhr.categories['best-practices'].auditRefs,
        lhr.categories.seo.auditRefs).some((r) => r.id === x.id));
    const longest = (a['long-tasks']?.details?.items || []).reduce((m, t) => Math.max(m, t.duration), 0);
    return {
      lhr,
      scores: Object.fromEntries(categories.map((c) => [c, lhr.categories[c].score])),
      lcp: a['largest-contentful-paint'].numericValue,
      fcp: a['first-contentful-paint'].numericValue,
      tbt: a['total-blocking-time'].numericValue,
      tti: a.interactive.numericValue,
      bytes: a['total-byte-weight'].numericValue,
      longest,
      failing: failing.map((x) => x.id),
    };
  } finally {
    await chrome.kill();
  }
}

