// A PNG's pixels (what Chromium's screenshots are), read by pngjs: RGBA, 8 bits a channel.
import {PNG} from 'pngjs';

export function decodePng(buffer) {
  const png = PNG.sync.read(buffer);
  return {width: png.width, height: png.height, channels: 4, pixels: png.data};
}

// How varied a picture is: the share of the most common colour (quantised to 4 bits a channel)
// and how many such colours there are.
export function colourStats({width, height, channels, pixels}) {
  const counts = new Map();
  for (let i = 0; i < width * height; ++i) {
    const o = i * channels;
    const key = ((pixels[o] >> 4) << 8) | ((pixels[o + 1] >> 4) << 4) | (pixels[o + 2] >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  let top = 0;
  for (const n of counts.values()) top = Math.max(top, n);
  return {colours: counts.size, topShare: top / (width * height)};
}
