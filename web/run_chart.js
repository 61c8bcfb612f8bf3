// The chart of a simulator session's runs, beside the PC's screen on the page and in a saved
// report: every run's output y(k) as the staircase the PC draws and its input u(k) dashed, one
// colour per run, a legend naming each run's number and parameters, the values k, t, u and y
// under the pointer, zoom by dragging and back by a double-click. Drawn by dygraphs (the
// `Dygraph` global), which gets the samples thinned to what its pixels can show; the samples
// themselves are kept whole, so the readout and a zoom always show exact values.
//
//   const chart = new PcRunChart(element, {title});
//   chart.beginRun(3, "relay_loop T=0.1 TimeRange=20 ...");   // a run's number and settings
//   chart.addSamples(3, t, u, y, k);   // its next samples (without k: k counts on from the
//                                      // last one; with it, each sample's own k)
//   chart.addComparison(3, "T/10", t, y);  // a finer-sampled line drawn thin over run 3
//   chart.growComparison(3, "T/10", t, y); // more of it, as it is computed
//   chart.refresh();                   // redraws (call it at most once per animation frame)
//   PcRunChart.parseCsv(text)          // the runs of an export file: [{number, settings, k, t, u, y}]
"use strict";

(function (global) {
  // Colours that stay apart on white, one per run, repeating after eight runs.
  const kColours = ["#1f5fbf", "#c0392b", "#1e8449", "#8e44ad", "#d35400", "#117a8b", "#7d6608",
                    "#555555"];
  // Drawn points per pixel column of the chart at most: beyond that a run is thinned to its
  // first, lowest, highest and last value in each column.
  const kPointsPerPixel = 4;

  // A growing column of numbers without a copy per sample.
  class Column {
    constructor() {
      this.data = new Float64Array(1024);
      this.length = 0;
    }
    push(values) {
      const n = values.length;
      if (this.length + n > this.data.length) {
        let size = this.data.length;
        while (size < this.length + n) size *= 2;
        const grown = new Float64Array(size);
        grown.set(this.data.subarray(0, this.length));
        this.data = grown;
      }
      for (let i = 0; i < n; ++i) this.data[this.length + i] = values[i];
      this.length += n;
    }
    at(i) {
      return this.data[i];
    }
    // The numbers so far, without a copy.
    view() {
      return this.data.subarray(0, this.length);
    }
  }

  function escapeHtml(text) {
    return String(text).replace(/[&<>"']/g, (c) =>
      ({"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;"})[c]);
  }

  // The shortest decimal that reads back as exactly `value`, in the form the export writes it
  // (C++'s std::to_chars): plain or with an exponent of at least two digits, whichever is
  // shorter, plain when both are as long ("0.1", "1e-05", "1e+20", "123456").
  function exactDecimal(value) {
    if (!Number.isFinite(value)) return Number.isNaN(value) ? "nan" : value < 0 ? "-inf" : "inf";
    if (value === 0) return Object.is(value, -0) ? "-0" : "0";
    const sign = value < 0 ? "-" : "";
    const [mantissa, exponentText] = Math.abs(value).toExponential().split("e");
    const digits = mantissa.replace(".", "");
    const exponent = Number(exponentText);
    const scientific = digits[0] + (digits.length > 1 ? "." + digits.slice(1) : "") + "e" +
        (exponent < 0 ? "-" : "+") + String(Math.abs(exponent)).padStart(2, "0");
    let plain;
    if (exponent < 0) {
      plain = "0." + "0".repeat(-exponent - 1) + digits;
    } else if (digits.length <= exponent + 1) {
      plain = digits + "0".repeat(exponent + 1 - digits.length);
    } else {
      plain = digits.slice(0, exponent + 1) + "." + digits.slice(exponent + 1);
    }
    return sign + (plain.length <= scientific.length ? plain : scientific);
  }

  function formatValue(value) {
    return Number.isFinite(value) ? exactDecimal(value) : "—";
  }

  // The index of the last sample at or before time `x` (the staircase holds it until the next);
  // -1 before the first.
  function sampleAt(t, x) {
    let lo = 0, hi = t.length - 1;
    if (hi < 0 || x < t.at(0)) return -1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (t.at(mid) <= x) lo = mid; else hi = mid - 1;
    }
    return lo;
  }

  class PcRunChart {
    constructor(element, options = {}) {
      this.element = element;
      this.options = options;
      this.runs = new Map();  // number -> {number, settings, colour, t, u, y, comparisons}
      this.graph = null;
      this.window = null;  // the zoomed time range [from, to], or null for all of it
      this.dirty = false;
      this.element.classList.add("pc-run-chart");
      this.legend = document.createElement("ol");
      this.legend.className = "pc-run-legend";
      this.readoutLine = document.createElement("p");
      this.readoutLine.className = "pc-run-readout";
      this.readoutLine.setAttribute("aria-live", "polite");
      this.plot = document.createElement("div");
      this.plot.className = "pc-run-plot";
      this.element.append(this.legend, this.plot, this.readoutLine);
    }

    beginRun(number, settings) {
      const colour = kColours[(number - 1) % kColours.length];
      this.runs.set(number, {number, settings, colour, k: new Column(), t: new Column(),
                             u: new Column(), y: new Column(), comparisons: []});
      const item = document.createElement("li");
      item.style.color = colour;
      item.textContent = `run ${number}: ${settings}`;
      this.legend.append(item);
      this.dirty = true;
    }

    addSamples(number, t, u, y, k) {
      const run = this.runs.get(number);
      if (!run) return;
      if (k) {
        run.k.push(k);
      } else {
        const from = run.k.length ? run.k.at(run.k.length - 1) + 1 : 0;
        run.k.push(Array.from(t, (_, i) => from + i));
      }
      run.t.push(t);
      run.u.push(u);
      run.y.push(y);
      this.dirty = true;
    }

    // A finer-sampled computation of a run, drawn as a thin line over its staircase.
    addComparison(number, label, t, y) {
      const run = this.runs.get(number);
      if (!run) return;
      const tc = new Column(), yc = new Column();
      tc.push(t);
      yc.push(y);
      run.comparisons.push({label, t: tc, y: yc});
      this.dirty = true;
    }

    // More of run `number`'s comparison `label` as it is computed: the line begun with the
    // first part grows with each.
    growComparison(number, label, t, y) {
      const run = this.runs.get(number);
      if (!run) return;
      let c = run.comparisons.find((x) => x.label === label);
      if (!c) {
        c = {label, t: new Column(), y: new Column()};
        run.comparisons.push(c);
      }
      c.t.push(t);
      c.y.push(y);
      this.dirty = true;
    }

    clearComparisons() {
      for (const run of this.runs.values()) run.comparisons = [];
      this.dirty = true;
    }

    // The samples of a run as kept (for tests and the readout).
    samples(number) {
      const run = this.runs.get(number);
      if (!run) return null;
      const n = run.t.length;
      return {k: Array.from(run.k.data.subarray(0, n)), t: Array.from(run.t.data.subarray(0, n)),
              u: Array.from(run.u.data.subarray(0, n)), y: Array.from(run.y.data.subarray(0, n))};
    }

    // What the readout says for time `x`: for every run the sample shown there.
    readout(x) {
      const parts = [];
      for (const run of this.runs.values()) {
        const i = sampleAt(run.t, x);
        if (i < 0) continue;
        parts.push(`run ${run.number}: k ${run.k.at(i)}, t ${formatValue(run.t.at(i))}, ` +
                   `u ${formatValue(run.u.at(i))}, y ${formatValue(run.y.at(i))}`);
      }
      return parts.join(" · ");
    }

    // The series dygraphs draws: per run y and u, then the comparisons; rows by time, each row
    // holding the one series it belongs to.
    series() {
      const labels = ["t"];
      const seriesOptions = {};
      const colours = [];
      const columns = [];
      for (const run of this.runs.values()) {
        labels.push(`y run ${run.number}`, `u run ${run.number}`);
        seriesOptions[`y run ${run.number}`] = {stepPlot: true, strokeWidth: 1.5};
        seriesOptions[`u run ${run.number}`] = {stepPlot: true, strokeWidth: 1,
                                                strokePattern: [4, 3]};
        colours.push(run.colour, run.colour);
        columns.push({t: run.t, v: run.y}, {t: run.t, v: run.u});
        for (const c of run.comparisons) {
          const label = `y run ${run.number} ${c.label}`;
          labels.push(label);
          seriesOptions[label] = {stepPlot: false, strokeWidth: 0.75};
          colours.push(run.colour);
          columns.push({t: c.t, v: c.y});
        }
      }
      return {labels, seriesOptions, colours, columns};
    }

    // One column's points within the shown time range, thinned to `limit` buckets.
    static thin(column, from, to, limit, out) {
      const t = column.t, v = column.v, n = t.length;
      if (n === 0) return;
      let first = Math.max(0, sampleAt(t, from));
      let last = to === Infinity ? n - 1 : Math.min(n - 1, sampleAt(t, to) + 1);
      const count = last - first + 1;
      if (count <= limit * kPointsPerPixel) {
        for (let i = first; i <= last; ++i) out.push([t.at(i), v.at(i)]);
        return;
      }
      // Per bucket its first, lowest, highest and last value, in the order they come.
      const per = count / limit;
      for (let b = 0; b < limit; ++b) {
        const start = first + Math.floor(b * per);
        const end = Math.min(last, first + Math.floor((b + 1) * per) - 1);
        if (end < start) continue;
        let lo = start, hi = start;
        for (let i = start + 1; i <= end; ++i) {
          if (v.at(i) < v.at(lo)) lo = i;
          if (v.at(i) > v.at(hi)) hi = i;
        }
        const picks = [start, lo, hi, end].sort((a, b2) => a - b2);
        let previous = -1;
        for (const i of picks) {
          if (i !== previous) out.push([t.at(i), v.at(i)]);
          previous = i;
        }
      }
    }

    data() {
      const {labels, seriesOptions, colours, columns} = this.series();
      const width = Math.max(100, this.plot.clientWidth || 600);
      const from = this.window ? this.window[0] : -Infinity;
      const to = this.window ? this.window[1] : Infinity;
      const rows = [];
      columns.forEach((column, s) => {
        const points = [];
        PcRunChart.thin(column, from, to, width, points);
        for (const [x, v] of points) {
          const row = new Array(labels.length).fill(null);
          row[0] = x;
          row[s + 1] = Number.isFinite(v) ? v : null;
          rows.push(row);
        }
      });
      rows.sort((a, b) => a[0] - b[0]);
      return {rows, labels, seriesOptions, colours};
    }

    refresh() {
      if (!this.dirty && this.graph) return;
      this.dirty = false;
      const {rows, labels, seriesOptions, colours} = this.data();
      if (rows.length === 0) return;
      const options = {
        file: rows,
        labels,
        series: seriesOptions,
        colors: colours,
      };
      if (this.graph) {
        this.graph.updateOptions(options);
        return;
      }
      this.graph = new global.Dygraph(this.plot, rows, {
        labels,
        series: seriesOptions,
        colors: colours,
        connectSeparatedPoints: true,
        xlabel: "t [s]",
        ylabel: "u, y",
        title: this.options.title || "",
        legend: "never",
        animatedZooms: false,
        highlightCallback: (event, x) => {
          this.readoutLine.textContent = this.readout(x);
        },
        unhighlightCallback: () => {
          this.readoutLine.textContent = "";
        },
        // A zoom thins the samples anew for the range shown; a double-click's reset shows all.
        zoomCallback: (minX, maxX) => {
          const [lo, hi] = this.graph.xAxisExtremes();
          this.window = minX <= lo && maxX >= hi ? null : [minX, maxX];
          this.dirty = true;
          this.refresh();
        },
      });
    }

    // The runs of an export file ("run,k,t,u,y", a comment line per run, a row per sample).
    static parseCsv(text) {
      const runs = [];
      let current = null;
      for (const line of text.split("\n")) {
        if (line.startsWith("# run ")) {
          const colon = line.indexOf(":");
          current = {number: Number(line.slice(6, colon)), settings: line.slice(colon + 2),
                     k: [], t: [], u: [], y: []};
          runs.push(current);
        } else if (line && current && !line.startsWith("run,")) {
          const f = line.split(",");
          current.k.push(Number(f[1]));
          current.t.push(Number(f[2]));
          current.u.push(Number(f[3]));
          current.y.push(Number(f[4]));
        }
      }
      return runs;
    }

    // A chart of every run of an export file.
    static fromCsv(element, text, options) {
      const chart = new PcRunChart(element, options);
      for (const run of PcRunChart.parseCsv(text)) {
        chart.beginRun(run.number, run.settings);
        chart.addSamples(run.number, run.t, run.u, run.y, run.k);
      }
      chart.refresh();
      return chart;
    }
  }

  PcRunChart.Column = Column;
  PcRunChart.escapeHtml = escapeHtml;
  PcRunChart.exactDecimal = exactDecimal;
  global.PcRunChart = PcRunChart;
})(typeof window !== "undefined" ? window : globalThis);
