/*
 * Returns the stylesheet and script an audition page embeds, as raw string literals. The script
 * draws each wave canvas once, when it runs, from the canvas's data attributes: the window's width
 * in seconds, the channel, the ids of the heard and ideal audio elements, and each one's join
 * time. It therefore sees only the canvases already in the page. One click handler on the document
 * sends each button, by its data attribute, to play once, loop, or copy the tag lines. A shared
 * variable keeps at most one clip sounding.
 */
#include "tools/page/PageAssets.h"

namespace play {

const char* PageStyle() {
    // The playing class is the one the script adds to the sounding button; inside a side-by-side
    // section, plots stack in a column and canvases take the column's width.
    return R"CSS(
body { font: 15px/1.45 system-ui, sans-serif; margin: 1.5em auto; max-width: 1020px; padding: 0 1em; color: #222; }
h1 { font-size: 1.4em; word-break: break-all; }
h2 { font-size: 1.2em; border-bottom: 1px solid #ccc; margin-top: 1.6em; }
h3 { font-size: 1.05em; margin: 0.2em 0; }
p { margin: 0.3em 0; }
.join { border: 1px solid #ddd; border-radius: 6px; padding: 0.6em 0.9em; margin: 0.8em 0; }
.verdict.clean { color: #1e7b34; } .verdict.may { color: #a86400; } .verdict.clicks { color: #b3261e; font-weight: bold; }
.buttons button, .tags button { margin: 0.3em 0.4em 0.3em 0; padding: 0.35em 0.8em; font-size: 0.95em; cursor: pointer; }
button.playing { background: #ffe9a8; }
.plots { display: flex; flex-wrap: wrap; gap: 1em; }
figure { margin: 0; } figcaption { font-size: 0.85em; color: #555; text-align: center; }
canvas.wave { border: 1px solid #ccc; background: #fff; width: 480px; height: 150px; }
.side { display: grid; grid-template-columns: 1fr 1fr; gap: 0 1em; }
.side .plots { flex-direction: column; } .side canvas.wave { width: 100%; height: auto; }
.legend { font-size: 0.85em; color: #555; }
.key { display: inline-block; width: 1.6em; height: 0.6em; margin: 0 0.3em 0 0.8em; vertical-align: middle; }
.key.heard { background: #d9480f; } .key.ideal { background: #74a9e8; }
.tags pre { display: inline-block; background: #f4f4f4; padding: 0.3em 0.6em; margin: 0.3em 0.6em 0.3em 0; vertical-align: middle; }
.copied { color: #1e7b34; font-size: 0.9em; }
)CSS";
}

// clipSamples decodes an audio element's base64 data address and caches the result by element id.
// It reads the channel count and rate at bytes 22 and 24 of a 44-byte WAV header, and the samples
// after that header. play stops whatever sounds before starting from the beginning. Pressing a
// looping button again only stops it, while pressing a play button again restarts it. The ended
// handler and a refused play() both clear the playing state, the ended handler only if that clip
// still holds it.
const char* PageScript() {
    // trace maps the window's frames across the canvas width. At most two frames per pixel gives a
    // polyline through each sample; more gives a low-to-high bar per column. For example, a 1 s
    // window at 44100 Hz over 480 pixels is about 92 frames per column. The channel is clamped to
    // the clip's last, so mono clips still draw. draw lays the thick ideal trace first and the
    // thin heard one over it, and its edge labels switch to milliseconds below half a second.
    // copyTags falls back to a selected textarea when the clipboard API is absent or refuses.
    return R"JS(
"use strict";
// Every clip is a WAV in its audio element's data address; its samples are
// read from there for drawing.
const samplesOf = new Map();
function clipSamples(id) {
  if (samplesOf.has(id)) return samplesOf.get(id);
  const src = document.getElementById(id).getAttribute("src");
  const text = atob(src.slice(src.indexOf(",") + 1));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  const view = new DataView(bytes.buffer);
  const clip = { channels: view.getUint16(22, true), rate: view.getUint32(24, true),
                 data: new Int16Array(bytes.buffer.slice(44)) };
  samplesOf.set(id, clip);
  return clip;
}

let sounding = null;  // the audio element playing, and its button
function stopSounding() {
  if (!sounding) return;
  sounding.audio.pause();
  sounding.audio.loop = false;
  sounding.button.classList.remove("playing");
  sounding = null;
}
function play(button, looped) {
  const audio = document.getElementById(button.dataset.play || button.dataset.loop);
  const again = sounding && sounding.button === button;
  stopSounding();
  if (looped && again) return;  // a second press stops the loop
  audio.loop = looped;
  audio.currentTime = 0;
  sounding = { audio, button };
  button.classList.add("playing");
  audio.onended = () => { if (sounding && sounding.audio === audio) stopSounding(); };
  audio.play().catch(() => stopSounding());
}

// The samples of one channel from `join - half` to `join + half` seconds,
// drawn across the canvas: a line through each sample where they are
// sparse, each column's lowest and highest where they are dense, reaching
// `pad` pixels beyond them.
function trace(g, clip, channel, join, half, width, height, pad) {
  const first = (join - half) * clip.rate, count = 2 * half * clip.rate;
  const ch = Math.min(channel, clip.channels - 1);
  const frames = clip.data.length / clip.channels;
  const y = v => height / 2 - (v / 32768) * (height / 2 - 4);
  const at = i => clip.data[i * clip.channels + ch];
  g.beginPath();
  if (count / width <= 2) {
    let started = false;
    for (let i = Math.max(0, Math.ceil(first)); i < Math.min(frames, first + count + 1); ++i) {
      const x = (i - first) / count * width;
      if (started) g.lineTo(x, y(at(i))); else { g.moveTo(x, y(at(i))); started = true; }
    }
  } else {
    for (let x = 0; x < width; ++x) {
      const from = Math.max(0, Math.floor(first + x / width * count));
      const to = Math.min(frames, Math.floor(first + (x + 1) / width * count));
      if (from >= to) continue;
      let low = 32767, high = -32768;
      for (let i = from; i < to; ++i) { const v = at(i); if (v < low) low = v; if (v > high) high = v; }
      g.moveTo(x + 0.5, y(high) - pad); g.lineTo(x + 0.5, y(low) + pad);
    }
  }
  g.stroke();
}

function draw(canvas) {
  const g = canvas.getContext("2d"), w = canvas.width, h = canvas.height;
  const half = Number(canvas.dataset.window) / 2, channel = Number(canvas.dataset.channel);
  g.fillStyle = "#fff"; g.fillRect(0, 0, w, h);
  g.strokeStyle = "#e4e4e4"; g.lineWidth = 1;
  g.beginPath(); g.moveTo(0, h / 2); g.lineTo(w, h / 2); g.stroke();
  // The join under the traces, so that a step on it shows.
  g.strokeStyle = "#222"; g.setLineDash([4, 3]);
  g.beginPath(); g.moveTo(w / 2, 0); g.lineTo(w / 2, h); g.stroke(); g.setLineDash([]);
  // The ideal stream wider than the heard one and under it, so that where
  // they agree both show: the ideal as a rim around the heard.
  g.strokeStyle = "#74a9e8"; g.lineWidth = 5;
  trace(g, clipSamples(canvas.dataset.ideal), channel, Number(canvas.dataset.idealJoin), half, w, h, 3);
  g.strokeStyle = "#d9480f"; g.lineWidth = 1.5;
  trace(g, clipSamples(canvas.dataset.heard), channel, Number(canvas.dataset.heardJoin), half, w, h, 0.5);
  g.fillStyle = "#555"; g.font = "11px sans-serif";
  const edge = half >= 0.5 ? half.toFixed(1) + " s" : (half * 1000).toFixed(0) + " ms";
  g.fillText("-" + edge, 3, h - 4);
  g.fillText("+" + edge, w - g.measureText("+" + edge).width - 3, h - 4);
  g.fillText("join", w / 2 + 4, 12);
}

function copyTags(button) {
  const text = document.getElementById(button.dataset.copy).textContent;
  const said = button.nextElementSibling;
  const done = () => { said.textContent = "copied"; button.dataset.copied = text; };
  const byHand = () => {
    const area = document.createElement("textarea");
    area.value = text; document.body.appendChild(area); area.select();
    const ok = document.execCommand("copy");
    area.remove();
    if (ok) done(); else said.textContent = "select the lines and copy them";
  };
  if (navigator.clipboard) navigator.clipboard.writeText(text).then(done, byHand); else byHand();
}

document.addEventListener("click", event => {
  const button = event.target.closest("button");
  if (!button) return;
  if (button.dataset.play) play(button, false);
  else if (button.dataset.loop) play(button, true);
  else if (button.dataset.copy) copyTags(button);
});
for (const canvas of document.querySelectorAll("canvas.wave")) draw(canvas);
)JS";
}

}  // namespace play
