#include "pc/video_bios.h"

namespace pc {

void VideoBios(VgaAdapter&, Registers&, RealModeMemory&) {}

}  // namespace pc
