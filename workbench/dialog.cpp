#include "platform/crt.h"
#include "workbench/workbench.h"

void AskRunParams() {
  // The switch back to the text screen left the cursor at the top left.
  crt::Write("  Eingabe von Parameterwerten : ");
  crt::GotoXY(5, 3);
  crt::Write("Abtastzeitkonstante [s] : ");
  RunParams.SampleTime = crt::ReadReal();
  crt::GotoXY(5, 5);
  crt::Write("darzustellender Zeitbereich [s] : ");
  RunParams.TimeRange = crt::ReadReal();
  crt::GotoXY(5, 7);
  // A sampling time or time range of 0 ends the program here, before the next prompt.
  UpdateSampling();
  crt::Write("Amplitudenfaktor : ");
  RunParams.AmpFactor = crt::ReadReal();

  crt::GotoXY(5, 10);
  crt::Write("Bitte Anregungsart auswaehlen (i/r/S) : ");
  const std::uint8_t kind = crt::ReadKey();
  crt::GotoXY(5, 12);
  switch (kind) {
    case 'i':
    case 'I':
      RunParams.Excitation = ExcitationKind::Impulse;
      break;
    case 'r':
    case 'R':
      RunParams.Excitation = ExcitationKind::Ramp;
      break;
    default:
      RunParams.Excitation = ExcitationKind::Step;
      break;
  }
  crt::Write("Ueberlagerte Darstellung der Kurven ? (j/N) : ");
  const std::uint8_t overlay = crt::ReadKey();
  RunParams.ClearBeforeRun =
      !(overlay == 'J' || overlay == 'j' || overlay == 'Y' || overlay == 'y');
}
