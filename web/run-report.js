// "Save report" of the page: the session as one self-contained HTML file, as the native
// --report writes it (hosts/outputs/report.cpp): the program and its version, every run's
// settings in the chart's legend, the pictures of the key script's snapshots and the final
// screen, and for the simulators the interactive chart of every run with its samples embedded
// as the export's CSV text (downloadable from the report). The chart's code (dygraphs and
// web/run_chart.js) goes inside the file, so that it opens without the network.
//
//   const html = await PcRunReport.build({ program, version, csv, pictures: [{caption, image}] })
// `csv`: the runs as the export writes them, or null for a program without runs; `image`: an
// ImageData.
"use strict";

(function (global) {
  const kStyle = `
body { font: 15px/1.45 system-ui, sans-serif; margin: 1.5em auto; max-width: 70em; padding: 0 1em;
       color: #1d1d1d; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
.about { color: #555; margin-top: 0; }
.pc-run-plot { width: 100%; height: 26em; }
.pc-run-legend { padding-left: 1.5em; }
.pc-run-readout { min-height: 1.5em; font-variant-numeric: tabular-nums; }
figure { display: inline-block; margin: 0 1.5em 1.5em 0; vertical-align: top; }
figure img { image-rendering: pixelated; border: 1px solid #888; max-width: 100%; }
`;

  function escapeHtml(text) {
    return String(text).replace(/[&<>"']/g, (c) =>
      ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);
  }

  // Text inside a script element: no "</script" may end it early.
  function scriptText(text) {
    return text.replace(/<\/(script)/gi, "<\\/$1");
  }

  function pngOf(image) {
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    canvas.getContext("2d").putImageData(image, 0, 0);
    return canvas.toDataURL("image/png");
  }

  async function text(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error("cannot load " + url);
    return response.text();
  }

  async function build({ program, version, csv, pictures }) {
    const withRuns = csv !== null && csv !== undefined;
    const [dygraphJs, dygraphCss, chartJs] = withRuns
      ? await Promise.all([text("dygraph.min.js"), text("dygraph.min.css"), text("run_chart.js")])
      : ["", "", ""];
    const runs = withRuns ? csv.split("\n").filter((l) => l.startsWith("# run ")).length : 0;
    const title = escapeHtml(program);
    let html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n" +
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n" +
        "<title>" + title + " \u2014 session report</title>\n<style>" + kStyle +
        dygraphCss.replace(/<\/(style)/gi, "<\\/$1") + "</style>\n</head>\n<body>\n<h1>" +
        title + "</h1>\n<p class=\"about\">" + escapeHtml(version) + "</p>\n";
    if (withRuns) {
      html += "<h2>Runs</h2>\n";
      html += runs === 0 ? "<p>No run was drawn in this session.</p>\n"
                         : "<div id=\"chart\"></div>\n<p><button id=\"save-csv\" " +
                           "type=\"button\">Download the run data (CSV)</button></p>\n";
    }
    if (pictures.length) html += "<h2>Screens</h2>\n";
    for (const p of pictures) {
      html += "<figure><img alt=\"" + escapeHtml(p.caption) + "\" src=\"" + pngOf(p.image) +
          "\"><figcaption>" + escapeHtml(p.caption) + "</figcaption></figure>\n";
    }
    if (!withRuns || runs === 0) return html + "</body>\n</html>\n";
    html += "<script type=\"text/csv\" id=\"run-data\">" + scriptText(csv) + "</script>\n";
    html += "<script>" + scriptText(dygraphJs) + "</script>\n<script>" + scriptText(chartJs) +
        "</script>\n<script>\n" +
        "const csv = document.getElementById('run-data').textContent;\n" +
        "PcRunChart.fromCsv(document.getElementById('chart'), csv, {});\n" +
        "document.getElementById('save-csv').addEventListener('click', () => {\n" +
        "  const link = document.createElement('a');\n" +
        "  link.href = URL.createObjectURL(new Blob([csv], {type: 'text/csv'}));\n" +
        "  link.download = " + scriptText(JSON.stringify(program + "-runs.csv")) + ";\n" +
        "  link.click();\n});\n</script>\n</body>\n</html>\n";
    return html;
  }

  global.PcRunReport = { build };
})(window);
