// The run panel beside the PC's screen on the page, for the simulators: the chart of every run
// of the session (web/run_chart.js) as the program's worker reports the runs (the messages
// "run" and "samples" of web/pc-worker.js). It follows the session and never speaks to the
// program: the PC's screen and keys stay as they are.
//
//   const panel = new PcRunPanel(element);
//   panel.reset();        // a new session: no runs
//   panel.message(m);     // a "run" or "samples" message of the session's worker
//   panel.comment(n)      // run n's settings as the export's comment line writes them
//
// Its switch "finer sampling" adds, for the current run, the same loop computed by the same
// model at a sampling time N times shorter, in a worker of its own (web/pc-worker.js,
// "compute"), drawn as a thin line over the staircase; the program's session never sees it.
"use strict";

(function (global) {
  // The chart is drawn again at most this often (ms). While a run grows, also no more often
  // than its drawing keeps the page's thread busy for kRedrawShare of the time (the script's
  // part of it, which the browser's painting of the chart about triples), so that the thread
  // stays free for the screen and the keys however many points the chart holds; once the
  // program has stopped computing, at once.
  const kRedrawInterval = 200;
  const kRedrawShare = 0.005;
  const kRedrawLongest = 3000;  // ms: a chart of many points still follows the run

  // A growing column of numbers, as the chart keeps them.
  const Column = global.PcRunChart.Column;

  // The worker's k, t, u, y of each sample, one after the other, as four columns.
  function columnsOf(samples) {
    const n = samples.length / 4;
    const c = { k: new Float64Array(n), t: new Float64Array(n), u: new Float64Array(n),
                y: new Float64Array(n) };
    for (let i = 0; i < n; ++i) {
      c.k[i] = samples[4 * i];
      c.t[i] = samples[4 * i + 1];
      c.u[i] = samples[4 * i + 2];
      c.y[i] = samples[4 * i + 3];
    }
    return c;
  }

  class PcRunPanel {
    constructor(element) {
      this.element = element;
      this.chart = null;
      this.settings = new Map();  // run number -> the run's settings as the worker sent them
      this.redrawQueued = false;
      this.lastRedraw = 0;
      this.redrawCost = 0;  // ms the last drawing took
      this.redrawDue = 0;   // when the drawing queued is due
      this.redrawTimer = 0;
    }

    // A new session: the chart starts empty.
    reset() {
      this.element.replaceChildren();
      const heading = document.createElement("h2");
      heading.textContent = "Runs";
      const chart = document.createElement("div");
      chart.className = "pc-run-chart-box";
      const controls = document.createElement("p");
      controls.className = "pc-run-controls";
      const finer = document.createElement("label");
      this.finerSwitch = document.createElement("input");
      this.finerSwitch.type = "checkbox";
      this.finerSwitch.id = "finer";
      this.finerSwitch.checked = this.finerWanted || false;
      this.divisorField = document.createElement("input");
      this.divisorField.type = "number";
      this.divisorField.id = "finer-n";
      this.divisorField.min = "2";
      this.divisorField.max = "1000";
      this.divisorField.step = "1";
      this.divisorField.value = String(this.divisor || 10);
      this.divisorField.style.width = "4.5em";
      finer.append(this.finerSwitch, " finer sampling: the current run also at T / ",
                   this.divisorField);
      controls.append(finer);
      this.element.append(heading, controls, chart);
      this.chart = new global.PcRunChart(chart, {});
      this.settings = new Map();
      this.current = 0;
      this.stopComparison();
      this.comparison = null;
      this.finerSwitch.onchange = () => {
        this.finerSwitch.blur();  // the keyboard stays with the program
        this.finerWanted = this.finerSwitch.checked;
        this.compareCurrent();
      };
      this.divisorField.onchange = () => {
        const n = Math.round(Number(this.divisorField.value));
        if (!(n >= 2 && n <= 1000)) {
          this.divisorField.value = String(this.divisor || 10);
          return;
        }
        this.divisor = n;
        this.divisorField.value = String(n);
        if (this.finerWanted) this.compareCurrent();
      };
    }

    // The finer-sampled comparison of the current run, when the switch is on; none otherwise.
    compareCurrent() {
      this.stopComparison();
      this.chart.clearComparisons();
      this.comparison = null;
      this.queueRedraw();
      const run = this.settings.get(this.current);
      if (!this.finerWanted || !run) return;
      const number = this.current;
      const divisor = this.divisor || 10;
      const settings = Object.assign({}, run.settings,
                                     { sampleTime: run.settings.sampleTime / divisor });
      // The comparison grows as the worker's parts arrive, drawn with each redraw; its columns
      // hold what the worker's thinner keeps of the run (hosts/web/sample_thinner.h, as for
      // the session's runs), so a run of any length stays a bounded number of points, and
      // comes in a bounded number of parts: a redraw for each costs the page little.
      const columns = { k: new Column(), t: new Column(), u: new Column(), y: new Column() };
      const label = "T/" + divisor;
      const c = { number, divisor, settings, k: columns.k.view(), t: columns.t.view(),
                  u: columns.u.view(), y: columns.y.view(), done: false, failed: null };
      this.comparison = c;
      const worker = new Worker("pc-worker.js");
      this.compareWorker = worker;
      worker.onmessage = (event) => {
        const m = event.data;
        if (this.compareWorker !== worker) return;
        if (m.type === "computed") {
          const part = columnsOf(m.samples);
          const n = part.k.length;
          for (const name of ["k", "t", "u", "y"]) {
            columns[name].push(part[name]);
            c[name] = columns[name].view();
          }
          if (n > 0) this.chart.growComparison(number, label, part.t, part.y);
          this.queueRedraw();
        } else if (m.type === "computed-end" || m.type === "failed") {
          this.stopComparison();
          c.done = true;
          c.failed = m.type === "failed" ? m.text : null;
          this.element.dataset.comparison = String(number);
          this.queueRedraw();
        }
      };
      worker.onerror = (event) => {
        event.preventDefault();
        this.stopComparison();
        c.done = true;
        c.failed = event.message || "the comparison's worker failed";
      };
      worker.postMessage({ type: "compute", program: run.program, settings });
    }

    stopComparison() {
      if (this.compareWorker) this.compareWorker.terminate();
      this.compareWorker = null;
      if (this.element.dataset) delete this.element.dataset.comparison;
    }

    // Run n's settings as "PROGRAM T=... TimeRange=... AmpFactor=... excitation=... NAME=...",
    // the values exact, as the export's comment line "# run n: ..." has them.
    static settingsText(program, s) {
      const exact = global.PcRunChart.exactDecimal;
      let text = program + " T=" + exact(s.sampleTime) + " TimeRange=" + exact(s.timeRange) +
          " AmpFactor=" + exact(s.ampFactor) + " excitation=" + s.excitation;
      for (const p of s.parameters) text += " " + p.name + "=" + exact(p.value);
      return text;
    }

    // The runs as the export writes them: the header, then each run's comment line and its
    // samples as the chart holds them (a run thinned in the worker, hosts/web/web_runs.h, as
    // thinned).
    csv() {
      const exact = global.PcRunChart.exactDecimal;
      const lines = ["run,k,t,u,y"];
      if (this.chart) {
        for (const number of this.chart.runs.keys()) {
          lines.push(this.comment(number));
          const s = this.chart.samples(number);
          for (let i = 0; i < s.t.length; ++i) {
            lines.push(number + "," + s.k[i] + "," + exact(s.t[i]) + "," + exact(s.u[i]) + "," +
                       exact(s.y[i]));
          }
        }
      }
      return lines.join("\n") + "\n";
    }

    comment(number) {
      const run = this.settings.get(number);
      return run ? "# run " + number + ": " + PcRunPanel.settingsText(run.program, run.settings)
                 : null;
    }

    message(m) {
      if (!this.chart) this.reset();
      if (m.type === "run") {
        this.settings.set(m.number, { program: m.program, settings: m.settings });
        this.chart.beginRun(m.number, PcRunPanel.settingsText(m.program, m.settings));
        this.element.hidden = false;
        this.current = m.number;
        if (this.finerWanted) this.compareCurrent();
        this.queueRedraw();
      } else if (m.type === "samples") {
        const { k, t, u, y } = columnsOf(m.samples);
        this.chart.addSamples(m.number, t, u, y, k);
        this.queueRedraw(!m.settled);
      }
    }

    // Draws the chart at an animation frame, at the pace set above (`growing`: while the
    // program computes). A drawing already due sooner stays; one due later is brought forward.
    queueRedraw(growing = false) {
      const interval = growing ? Math.min(kRedrawLongest, Math.max(kRedrawInterval,
                                                                   this.redrawCost / kRedrawShare))
                               : kRedrawInterval;
      const due = this.lastRedraw + interval;
      if (this.redrawQueued && this.redrawDue <= due) return;
      clearTimeout(this.redrawTimer);
      this.redrawQueued = true;
      this.redrawDue = due;
      this.redrawTimer = setTimeout(() => requestAnimationFrame(() => {
        this.redrawQueued = false;
        const start = performance.now();
        if (this.chart) this.chart.refresh();
        this.lastRedraw = performance.now();
        this.redrawCost = this.lastRedraw - start;
      }), Math.max(0, due - performance.now()));
    }
  }

  global.PcRunPanel = PcRunPanel;
})(window);
