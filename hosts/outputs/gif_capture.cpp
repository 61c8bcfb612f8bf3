// Captures as animated GIFs (gif_writer.h).
#include "hosts/outputs/capture.h"
#include "hosts/outputs/gif_writer.h"

namespace hosts {

namespace {

// Forwards every call to one GifWriter, which holds all the state; a capture destroyed without
// Close() is still finished by that writer's destructor, with any error dropped.
class GifCapture final : public Capture {
 public:
  bool Open(const std::string& path, std::string& error) { return gif_.Open(path, error); }
  bool AddFrame(const pc::Frame& frame, pc::Nanos at, std::string& error,
                const pc::Rect* changed) override {
    return gif_.AddFrame(frame, at, error, changed);
  }
  bool Close(pc::Nanos end, std::string& error) override { return gif_.Close(end, error); }

 private:
  GifWriter gif_;
};

}  // namespace

std::unique_ptr<Capture> OpenCapture(const std::string& path, std::string& error) {
  auto capture = std::make_unique<GifCapture>();
  // A failed Open() has already released the writer's file, so destroying the capture here has
  // nothing left to finish.
  if (!capture->Open(path, error)) return nullptr;
  return capture;
}

}  // namespace hosts
