#include "hosts/outputs/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "hosts/core/message_item.h"

namespace hosts {

namespace {

constexpr pc::Nanos kNanosPerCs = 10'000'000;

// Hundredths of a second since the animation's start, to the nearest one.
std::int64_t Centiseconds(pc::Nanos sinceStart) {
  return (sinceStart + kNanosPerCs / 2) / kNanosPerCs;
}

// The colour table of one stored frame: the colours as they turn up, at most 256 entries with
// the transparent one (whose colour is never shown). A screen of this PC shows at most 16 colours;
// should a frame hold more than a table can, the extra colours take the nearest entry.
class PaletteBuilder {
 public:
  // `reserved` entries at the start (the transparent one) take no colour.
  PaletteBuilder(int capacity, int reserved)
      : capacity_(capacity), reserved_(static_cast<std::size_t>(reserved)) {
    colours_.assign(reserved_, 0);
  }

  std::uint8_t IndexOf(pc::Rgb colour) {
    if (colour == lastColour_ && haveLast_) return lastIndex_;
    std::size_t i = reserved_;
    while (i < colours_.size() && colours_[i] != colour) ++i;
    if (i == colours_.size()) {
      if (static_cast<int>(colours_.size()) < capacity_) {
        colours_.push_back(colour);
      } else {
        i = Nearest(colour);
      }
    }
    haveLast_ = true;
    lastColour_ = colour;
    lastIndex_ = static_cast<std::uint8_t>(i);
    return lastIndex_;
  }

  std::vector<pc::Rgb>& Colours() { return colours_; }

 private:
  std::size_t Nearest(pc::Rgb colour) const {
    auto channel = [](pc::Rgb c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    std::size_t best = reserved_;
    long bestDistance = -1;
    for (std::size_t i = reserved_; i < colours_.size(); ++i) {
      long d = 0;
      for (int shift : {16, 8, 0}) {
        const long delta = channel(colour, shift) - channel(colours_[i], shift);
        d += delta * delta;
      }
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    return best;
  }

  int capacity_;
  std::size_t reserved_;
  std::vector<pc::Rgb> colours_;
  bool haveLast_ = false;
  pc::Rgb lastColour_ = 0;
  std::uint8_t lastIndex_ = 0;
};

}  // namespace

GifWriter::Rect GifWriter::Union(const Rect& a, const Rect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.w, b.x + b.w);
  const int bottom = std::max(a.y + a.h, b.y + b.h);
  return Rect{left, top, right - left, bottom - top};
}

GifWriter::~GifWriter() {
  if (!gif_) return;
  std::string ignored;
  Close(pending_.valid ? pending_.at : origin_, ignored);
}

int GifWriter::WriteToFile(GifFileType* gif, const std::uint8_t* data, int length) {
  auto* self = static_cast<GifWriter*>(gif->UserData);
  if (self->holding_) {
    self->held_.insert(self->held_.end(), data, data + length);
    return length;
  }
  return self->file_->Write(data, static_cast<std::size_t>(length)) ? length : 0;
}

bool GifWriter::Open(const std::string& path, std::string& error) {
  Abandon();
  path_ = path;
  failed_ = false;
  started_ = false;
  pending_ = Pending{};
  writtenCs_ = 0;
  stored_ = 0;
  file_ = std::make_unique<CheckedFile>(path);
  if (file_->Failed()) return Fail(error);
  int gifError = 0;
  gif_ = EGifOpen(this, &GifWriter::WriteToFile, &gifError);
  if (!gif_) {
    file_->Fail(GifErrorString(gifError));
    return Fail(error);
  }
  EGifSetGifVersion(gif_, true);  // the delays and transparency are GIF89a extensions
  return true;
}

bool GifWriter::Fail(std::string& error) {
  failed_ = true;
  if (!file_) {
    error = MessageItem(path_) + ": no capture is open";
    return false;
  }
  // The file's own reason comes first (a failed write); giflib's only when it found the fault.
  if (gif_ && gif_->Error != 0) file_->Fail(GifErrorString(gif_->Error));
  file_->Fail("GIF encoding failed");
  std::string reason;
  file_->Close(reason);
  error = reason;
  Abandon();
  return false;
}

void GifWriter::Abandon() {
  held_.clear();
  holding_ = false;
  if (gif_) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
    gif_ = nullptr;
  }
  file_.reset();
}

void GifWriter::Compose(const pc::Frame& frame) {
  const int repeat = pc::RowRepeat(frame.height);
  const int shownHeight = frame.height * repeat;
  if (frame.width == width_ && shownHeight == height_ && repeat == 1) {
    // The usual case: the frame is the animation's picture as it is.
    next_ = frame.pixels.data();
    return;
  }
  composed_.resize(static_cast<std::size_t>(width_) * height_);
  next_ = composed_.data();
  const int left = (width_ - frame.width) / 2;
  const int top = (height_ - shownHeight) / 2;
  for (int y = 0; y < height_; ++y) {
    pc::Rgb* row = &composed_[static_cast<std::size_t>(y) * width_];
    const int sy = y - top;
    if (sy < 0 || sy >= shownHeight) {
      std::fill(row, row + width_, frame.border);
      continue;
    }
    const pc::Rgb* source = &frame.pixels[static_cast<std::size_t>(sy / repeat) * frame.width];
    if (frame.width == width_) {
      std::memcpy(row, source, sizeof(pc::Rgb) * static_cast<std::size_t>(width_));
      continue;
    }
    for (int x = 0; x < width_; ++x) {
      const int sx = x - left;
      row[x] = sx >= 0 && sx < frame.width ? source[sx] : frame.border;
    }
  }
}

GifWriter::Rect GifWriter::Compared(const pc::Frame& frame, const pc::Rect* changed) const {
  const int repeat = pc::RowRepeat(frame.height);
  if (!changed || frame.width != width_ || frame.height * repeat != height_) {
    return Rect{0, 0, width_, height_};
  }
  const int left = std::clamp(changed->x, 0, width_);
  const int right = std::clamp(changed->x + changed->w, left, width_);
  const int top = std::clamp(changed->y * repeat, 0, height_);
  const int bottom = std::clamp((changed->y + changed->h) * repeat, top, height_);
  return Rect{left, top, right - left, bottom - top};
}

bool GifWriter::ChangedRect(const Rect& within, const std::vector<pc::Rgb>& base,
                            Rect& rect) const {
  if (within.w <= 0 || within.h <= 0) return false;
  const auto rowBytes = sizeof(pc::Rgb) * static_cast<std::size_t>(within.w);
  auto canvasRow = [&](int y) { return &base[static_cast<std::size_t>(y) * width_]; };
  auto nextRow = [&](int y) { return next_ + static_cast<std::size_t>(y) * width_; };
  const int x0 = within.x;
  const int x1 = within.x + within.w;  // past the last column to look at
  int top = within.y;
  const int end = within.y + within.h;
  while (top < end && std::memcmp(canvasRow(top) + x0, nextRow(top) + x0, rowBytes) == 0) ++top;
  if (top == end) return false;
  int bottom = end - 1;
  while (std::memcmp(canvasRow(bottom) + x0, nextRow(bottom) + x0, rowBytes) == 0) --bottom;
  // Each row narrows the columns still to look at; equal stretches are skipped in blocks.
  constexpr int kBlock = 16;
  const auto blockBytes = sizeof(pc::Rgb) * kBlock;
  int left = x1;
  int right = x0 - 1;
  for (int y = top; y <= bottom; ++y) {
    const pc::Rgb* a = canvasRow(y);
    const pc::Rgb* b = nextRow(y);
    int x = x0;
    while (x + kBlock <= left && std::memcmp(a + x, b + x, blockBytes) == 0) x += kBlock;
    while (x < left && a[x] == b[x]) ++x;
    left = std::min(left, x);
    int r = x1 - 1;
    while (r - kBlock >= right &&
           std::memcmp(a + r - kBlock + 1, b + r - kBlock + 1, blockBytes) == 0) {
      r -= kBlock;
    }
    while (r > right && a[r] == b[r]) --r;
    right = std::max(right, r);
  }
  rect = Rect{left, top, right - left + 1, bottom - top + 1};
  return true;
}

bool GifWriter::SameAsBefore(const Rect& changed) const {
  // Outside both rectangles the new frame and the screen before the pending frame both equal
  // the canvas.
  const int left = std::min(changed.x, beforeDiff_.x);
  const int top = std::min(changed.y, beforeDiff_.y);
  const int right = std::max(changed.x + changed.w, beforeDiff_.x + beforeDiff_.w);
  const int bottom = std::max(changed.y + changed.h, beforeDiff_.y + beforeDiff_.h);
  const auto bytes = sizeof(pc::Rgb) * static_cast<std::size_t>(right - left);
  for (int y = top; y < bottom; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width_ + left;
    if (std::memcmp(&before_[at], next_ + at, bytes) != 0) return false;
  }
  return true;
}

void GifWriter::CopyRect(const Rect& rect, const pc::Rgb* from, std::vector<pc::Rgb>& to) const {
  const auto bytes = sizeof(pc::Rgb) * static_cast<std::size_t>(rect.w);
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width_ + rect.x;
    std::memcpy(&to[at], from + at, bytes);
  }
}

void GifWriter::Encode(const Rect& rect, const std::vector<pc::Rgb>* base) {
  const bool withTransparency = base != nullptr;
  // With transparency, index 0 is the transparent one: unchanged pixels need no look-up.
  constexpr std::uint8_t kTransparent = 0;
  constexpr std::uint8_t kChanged = 255;  // a mark until the pixel's colour is looked up
  PaletteBuilder palette(256, withTransparency ? 1 : 0);
  pending_.indices.resize(static_cast<std::size_t>(rect.w) * rect.h);
  const auto w = static_cast<std::size_t>(rect.w);
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const pc::Rgb* now = next_ + static_cast<std::size_t>(y) * width_ + rect.x;
    std::uint8_t* out = &pending_.indices[static_cast<std::size_t>(y - rect.y) * w];
    if (!withTransparency) {
      for (std::size_t x = 0; x < w; ++x) out[x] = palette.IndexOf(now[x]);
      continue;
    }
    // Mostly a few pixels of a row change: mark them all in one pass, then find the marks and
    // look up their colours.
    const pc::Rgb* before = &(*base)[static_cast<std::size_t>(y) * width_ + rect.x];
    for (std::size_t x = 0; x < w; ++x) out[x] = now[x] == before[x] ? kTransparent : kChanged;
    std::uint8_t* end = out + w;
    for (auto* p = static_cast<std::uint8_t*>(std::memchr(out, kChanged, w)); p;) {
      *p = palette.IndexOf(now[p - out]);
      ++p;
      p = p < end ? static_cast<std::uint8_t*>(std::memchr(p, kChanged, end - p)) : nullptr;
    }
  }
  pending_.palette = std::move(palette.Colours());
  pending_.transparent = withTransparency ? kTransparent : -1;
  pending_.rect = rect;
  pending_.disposal = DISPOSE_DO_NOT;
  pending_.first = false;
  pending_.valid = true;
}

bool GifWriter::WriteHeader() {
  if (EGifPutScreenDesc(gif_, width_, height_, 8, 0, nullptr) == GIF_ERROR) return false;
  // The Netscape application extension: play the animation over and over.
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(gif_, sizeof kNetscape, kNetscape) != GIF_ERROR &&
         EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) != GIF_ERROR &&
         EGifPutExtensionTrailer(gif_) != GIF_ERROR;
}

bool GifWriter::WriteImage(const Rect& rect, const std::vector<std::uint8_t>& indices,
                           const std::vector<pc::Rgb>& palette, int transparent, int disposal,
                           int delay) {
  // The image before this one is final now; this one's bytes are kept back until the next.
  if (!FlushHeld()) return false;
  holding_ = true;
  const bool written = PutImage(rect, indices, palette, transparent, disposal, delay);
  holding_ = false;
  return written;
}

bool GifWriter::FlushHeld() {
  if (held_.empty()) return true;
  const bool written = file_->Write(held_.data(), held_.size());
  held_.clear();
  if (!written) gif_->Error = E_GIF_ERR_WRITE_FAILED;
  return written;
}

// The held image starts with its graphic control extension: introducer, label, size, flags,
// then the delay (low byte first).
int GifWriter::HeldDelay() const {
  return held_[4] | (held_[5] << 8);
}

void GifWriter::SetHeldDelay(int delay) {
  held_[4] = static_cast<std::uint8_t>(delay & 0xFF);
  held_[5] = static_cast<std::uint8_t>(delay >> 8);
}

bool GifWriter::PutImage(const Rect& rect, const std::vector<std::uint8_t>& indices,
                         const std::vector<pc::Rgb>& palette, int transparent, int disposal,
                         int delay) {
  GraphicsControlBlock control{};
  control.DisposalMode = disposal;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = transparent < 0 ? NO_TRANSPARENT_COLOR : transparent;
  GifByteType extension[4];
  const auto length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
      GIF_ERROR) {
    return false;
  }
  int tableSize = 2;
  while (tableSize < static_cast<int>(palette.size())) tableSize *= 2;
  std::vector<GifColorType> colours(static_cast<std::size_t>(tableSize), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size(); ++i) {
    colours[i] = GifColorType{static_cast<GifByteType>(palette[i] >> 16),
                              static_cast<GifByteType>(palette[i] >> 8),
                              static_cast<GifByteType>(palette[i])};
  }
  ColorMapObject* map = GifMakeMapObject(tableSize, colours.data());
  if (!map) {
    gif_->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
    return false;
  }
  // giflib keeps a copy of the table, and writes the minimum code size that it implies: the
  // table's bits, at least 2.
  const int described = EGifPutImageDesc(gif_, rect.x, rect.y, rect.w, rect.h, false, map);
  const int minCodeSize = std::max(2, map->BitsPerPixel);
  GifFreeMapObject(map);
  if (described == GIF_ERROR) return false;
  // The indices compressed here and handed over as they are, sub-block by sub-block.
  lzw_.Compress(indices.data(), indices.size(), minCodeSize, compressed_);
  for (std::size_t at = 0; at < compressed_.size(); at += compressed_[at] + 1u) {
    if ((at == 0 ? EGifPutCode(gif_, minCodeSize, &compressed_[at])
                 : EGifPutCodeNext(gif_, &compressed_[at])) == GIF_ERROR) {
      return false;
    }
  }
  return EGifPutCodeNext(gif_, nullptr) != GIF_ERROR;
}

bool GifWriter::WritePending(pc::Nanos until) {
  if (!pending_.valid) return true;
  pending_.valid = false;
  const std::int64_t end = Centiseconds(until - origin_);
  // Changes come at least kMinDelay apart (closer ones are merged); only the first frame, when
  // it is all there is, may be shorter.
  std::int64_t delay = std::max<std::int64_t>(pending_.first ? 0 : kMinDelay, end - writtenCs_);
  writtenCs_ += delay;
  return WriteDelayed(pending_.rect, pending_.indices, pending_.palette, pending_.transparent,
                      pending_.disposal, delay);
}

bool GifWriter::WriteDelayed(const Rect& rect, const std::vector<std::uint8_t>& indices,
                             const std::vector<pc::Rgb>& palette, int transparent, int disposal,
                             std::int64_t delay) {
  // A pause longer than one delay holds goes on as fully transparent one-pixel frames, each
  // at least kMinDelay long.
  auto part = [&] {
    std::int64_t n = std::min<std::int64_t>(delay, kMaxDelay);
    if (delay - n > 0 && delay - n < kMinDelay) n -= kMinDelay;
    delay -= n;
    return static_cast<int>(n);
  };
  if (!WriteImage(rect, indices, palette, transparent, disposal, part())) return false;
  static const std::vector<std::uint8_t> kNothing{1};
  static const std::vector<pc::Rgb> kBlackAndClear{0, 0};
  while (delay > 0) {
    if (!WriteImage(Rect{0, 0, 1, 1}, kNothing, kBlackAndClear, 1, DISPOSE_DO_NOT, part())) {
      return false;
    }
  }
  return true;
}

bool GifWriter::WriteLast(pc::Nanos end) {
  if (!pending_.valid) return true;
  const std::int64_t left = Centiseconds(end - origin_) - writtenCs_;
  if (pending_.first || left >= kMinDelay || held_.size() < 6) return WritePending(end);
  // The last screen came too late to be shown as long as a GIF holds a frame. It takes the
  // time it lacks from the image before it, which is held back still; when that one has too
  // little to spare, the last screen takes its place and its time, drawn whole.
  pending_.valid = false;
  const int before = HeldDelay();
  if (before + left >= 2 * kMinDelay) {
    SetHeldDelay(static_cast<int>(before + left - kMinDelay));
    writtenCs_ += left;
    return WriteImage(pending_.rect, pending_.indices, pending_.palette, pending_.transparent,
                      pending_.disposal, kMinDelay);
  }
  held_.clear();
  writtenCs_ += left;
  next_ = canvas_.data();
  const Rect whole{0, 0, width_, height_};
  Encode(whole, nullptr);
  pending_.valid = false;
  return WriteImage(whole, pending_.indices, pending_.palette, pending_.transparent, DISPOSE_DO_NOT,
                    static_cast<int>(before + left));
}

void GifWriter::Merge(const Rect& changed, pc::Nanos at) {
  // The pending frame would be shown for less than a GIF holds a frame: the new screen takes
  // its place from its start, stored against the screen before it.
  CopyRect(changed, next_, canvas_);
  pending_.at = at;
  if (pending_.first) {
    Encode(Rect{0, 0, width_, height_}, nullptr);
    pending_.first = true;
    return;
  }
  Rect rect;
  if (ChangedRect(Union(changed, beforeDiff_), before_, rect)) {
    Encode(rect, &before_);
    beforeDiff_ = rect;
    return;
  }
  // The screen is again the one before the pending frame: an empty frame stands for it.
  SetEmptyPending();
  beforeDiff_ = Rect{};
}

void GifWriter::SetEmptyPending() {
  pending_.rect = Rect{0, 0, 1, 1};
  pending_.indices.assign(1, 0);
  pending_.palette.assign(2, 0);
  pending_.transparent = 0;
  pending_.disposal = DISPOSE_DO_NOT;
  pending_.first = false;
  pending_.valid = true;
}

bool GifWriter::AddFrame(const pc::Frame& frame, pc::Nanos at, std::string& error,
                         const pc::Rect* changed) {
  if (!gif_ || failed_) return Fail(error);
  if (!started_) {
    width_ = frame.width;
    height_ = frame.height * pc::RowRepeat(frame.height);
    origin_ = at;
    if (!WriteHeader()) return Fail(error);
    started_ = true;
    Compose(frame);
    const Rect whole{0, 0, width_, height_};
    canvas_.assign(static_cast<std::size_t>(width_) * height_, 0);
    before_ = canvas_;
    Encode(whole, nullptr);
    pending_.first = true;
    Advance(whole, at, false);
    return true;
  }
  Compose(frame);
  Rect rect;
  if (!ChangedRect(Compared(frame, changed), canvas_, rect)) {
    return true;  // the pending frame simply stays longer
  }
  if (Centiseconds(at - origin_) - writtenCs_ < kMinDelay) {
    Merge(rect, at);
    return true;
  }
  // A change that only takes back the pending frame's (an animation step erased again) costs
  // next to nothing: the pending frame is stored to be undone after its time, and an empty
  // frame stands for the screen before it.
  const bool undoesPending = !pending_.first && SameAsBefore(rect);
  if (undoesPending) pending_.disposal = DISPOSE_PREVIOUS;
  if (!WritePending(at)) return Fail(error);
  if (undoesPending) {
    SetEmptyPending();
  } else {
    Encode(rect, &canvas_);
  }
  Advance(rect, at, undoesPending);
  return true;
}

void GifWriter::Advance(const Rect& changed, pc::Nanos at, bool undone) {
  pending_.at = at;
  ++stored_;
  if (undone) {
    // The viewer has put back the screen before the undone frame: it is the canvas again.
    CopyRect(changed, next_, canvas_);
    beforeDiff_ = Rect{};
    return;
  }
  // The screen before the new pending frame is the canvas so far; the canvas takes its change.
  CopyRect(beforeDiff_, canvas_.data(), before_);
  CopyRect(changed, next_, canvas_);
  beforeDiff_ = changed;
}

bool GifWriter::Close(pc::Nanos end, std::string& error) {
  if (!gif_ || failed_) return Fail(error);
  bool ok = true;
  if (!started_) {
    // No frame came: one black pixel keeps the file a valid picture.
    pc::Frame blank;
    blank.Resize(1, 1);
    ok = AddFrame(blank, end, error);
    if (!ok) return false;
  }
  if (!WriteLast(std::max(end, pending_.at)) || !FlushHeld()) return Fail(error);
  int gifError = 0;
  const int closed = EGifCloseFile(gif_, &gifError);  // writes the trailer
  gif_ = nullptr;
  if (closed == GIF_ERROR) file_->Fail(GifErrorString(gifError));
  ok = file_->Close(error);
  file_.reset();
  return ok;
}

}  // namespace hosts
