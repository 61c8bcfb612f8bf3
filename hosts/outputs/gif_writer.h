// An animated GIF of a session, written as its frames arrive: every frame at its time, a frame
// equal to the one before merged into a longer delay, each stored as the rectangle that changed
// (pixels unchanged inside it are transparent), with a colour table of its own colours. The
// 200-line screen is stored with its rows doubled, as the window shows it.
// The writer lays out the GIF89a file itself (the screen, the loop, each image's control block,
// descriptor and colour table, the trailer), its images compressed by GifLzw: no library, so
// that the browser build captures as the others do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/outputs/checked_file.h"
#include "hosts/outputs/gif_lzw.h"
#include "pc/frame.h"
#include "pc/host.h"

namespace hosts {

class GifWriter {
 public:
  GifWriter() = default;
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;
  // Closes an open file as Close(last frame's time) would, ignoring errors.
  ~GifWriter();

  // Creates (or truncates) `path`. False with `error` set when it cannot. Every error is
  // "NAME: reason", reported once; a writer that failed writes nothing more.
  bool Open(const std::string& path, std::string& error);
  // The screen `frame` is shown from `at` on (times never fall). The first frame sets the
  // animation's size; a later frame of another size is centred on it, surrounded by its
  // border colour. False with `error` set once a write has failed; the file is then useless.
  // `changed`, when given, is the part of `frame` outside which it equals the frame added
  // before (in the frame's own pixels): only that part is compared.
  bool AddFrame(const pc::Frame& frame, pc::Nanos at, std::string& error,
                const pc::Rect* changed = nullptr);
  // Shows the last frame until `end` and finishes the file. False with `error` set on failure.
  bool Close(pc::Nanos end, std::string& error);

  bool IsOpen() const { return file_ != nullptr; }
  // The frames stored so far (one per change), the pending one included.
  int StoredFrames() const { return stored_; }

  // GIF delays are whole hundredths of a second, and browsers stretch a delay below 2 of them
  // to 10. So every stored frame stays at least this long, and the delays add up to the
  // session's time: a frame that would be shown for less is merged into the next (the next
  // screen shown from its start), and a last screen that came too late takes the time it
  // lacks from the frame before it.
  static constexpr int kMinDelay = 2;
  // The longest delay of one frame (16 bits of hundredths).
  static constexpr int kMaxDelay = 65535;

 private:
  using Rect = pc::Rect;
  // The frame waiting for its delay, which the next change or the end sets.
  struct Pending {
    bool valid = false;
    Rect rect;
    std::vector<std::uint8_t> indices;  // rect.w * rect.h colour indices, row by row
    std::vector<pc::Rgb> palette;
    int transparent = -1;  // the index of unchanged pixels, -1 for none
    int disposal = 1;      // what a viewer does with it after its time (1 keep, 3 restore)
    pc::Nanos at = 0;
    bool first = false;  // the animation's first frame, which nothing precedes
  };

  static Rect Union(const Rect& a, const Rect& b);
  void Compose(const pc::Frame& frame);
  // Where the frame being added differs from `base` (a canvas), looking only inside `within`.
  bool ChangedRect(const Rect& within, const std::vector<pc::Rgb>& base, Rect& rect) const;
  // `changed` of AddFrame in the animation's pixels; the whole animation when not given or
  // when the frame does not fill it.
  Rect Compared(const pc::Frame& frame, const pc::Rect* changed) const;
  // The pending frame: `rect` of the frame being added, the pixels equal to `base` in it
  // transparent (none when `base` is null).
  void Encode(const Rect& rect, const std::vector<pc::Rgb>* base);
  // A pending frame that shows the screen before it again.
  void SetEmptyPending();
  // The frame being added replaces the pending one, which would be shown too briefly.
  void Merge(const Rect& changed, pc::Nanos at);
  bool WritePending(pc::Nanos until);
  // The pending frame as the last one, shown until `end`.
  bool WriteLast(pc::Nanos end);
  // An image shown for `delay`, continued by empty images past the longest delay.
  bool WriteDelayed(const Rect& rect, const std::vector<std::uint8_t>& indices,
                    const std::vector<pc::Rgb>& palette, int transparent, int disposal,
                    std::int64_t delay);
  // Writes the held image to the file and holds this one's bytes instead.
  bool WriteImage(const Rect& rect, const std::vector<std::uint8_t>& indices,
                  const std::vector<pc::Rgb>& palette, int transparent, int disposal, int delay);
  // Appends the image's bytes to the held ones.
  void PutImage(const Rect& rect, const std::vector<std::uint8_t>& indices,
                const std::vector<pc::Rgb>& palette, int transparent, int disposal, int delay);
  bool FlushHeld();
  int HeldDelay() const;
  void SetHeldDelay(int delay);
  void Advance(const Rect& changed, pc::Nanos at, bool undone);
  bool SameAsBefore(const Rect& changed) const;
  void CopyRect(const Rect& rect, const pc::Rgb* from, std::vector<pc::Rgb>& to) const;
  bool WriteHeader();
  bool Fail(std::string& error);
  void Abandon();

  std::string path_;
  std::unique_ptr<CheckedFile> file_;
  bool failed_ = false;   // a write failed and was reported: nothing more is written
  bool started_ = false;  // the first frame has fixed the size and the header is written
  int width_ = 0;
  int height_ = 0;
  std::vector<pc::Rgb> canvas_;    // what a viewer shows once every stored frame is drawn
  std::vector<pc::Rgb> before_;    // the canvas before the pending frame
  Rect beforeDiff_;                // where before_ and canvas_ may differ
  std::vector<pc::Rgb> composed_;  // a frame brought to the animation's size and shape
  const pc::Rgb* next_ = nullptr;  // the frame being added, at the animation's size
  Pending pending_;
  pc::Nanos origin_ = 0;        // the time of the first frame: the animation's start
  std::int64_t writtenCs_ = 0;  // the delays written so far, in hundredths
  // The bytes of the last image written, kept back from the file until the next one comes,
  // so that the end can still shorten its delay or replace it.
  std::vector<std::uint8_t> held_;
  GifLzw lzw_;
  std::vector<std::uint8_t> compressed_;  // an image's compressed sub-blocks
  int stored_ = 0;
};

}  // namespace hosts
