#include "platform/crt.h"
#include "platform/graph.h"
#include "workbench/workbench.h"

void StartUp() {
  crt::ClrScr();
  RunParams.GraphMode = graph::CGAHi;
  RunParams.UnitHeight = 60;
  RunParams.PlotWidth = 600;
  // The driver is opened once only to learn the screen's size; the dialog needs the text screen.
  std::int16_t driver = graph::CGA;
  graph::InitGraph(driver, RunParams.GraphMode, "a:\\");
  RunParams.MaxX = static_cast<std::int16_t>(graph::GetMaxX());
  RunParams.MaxY = static_cast<std::int16_t>(graph::GetMaxY());
  graph::RestoreCrtMode();
  crt::TextAttr() = 15;
}

void EnterGraphics() {
  graph::SetGraphMode(RunParams.GraphMode);
  graph::SetTextJustify(graph::LeftText, graph::BottomText);
  graph::SetTextStyle(graph::DefaultFont, graph::HorizDir, 1);
}

int SimulatorProgram() {
  StartUp();
  AskRunParams();
  RunParams.QuitRequested = false;
  EnterGraphics();
  ModelInit();
  do {
    DrawFrame(RunParams.ClearBeforeRun);
    ModelReset();
    ReportRun();
    PlotResponse();
    CommandLoop(RunParams.QuitRequested);
  } while (!RunParams.QuitRequested);
  graph::CloseGraph();
  return 0;
}
