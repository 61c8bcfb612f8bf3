#include "hosts/outputs/gif_writer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "hosts/core/message_item.h"

namespace hosts {

namespace {

constexpr pc::Nanos kNanosPerCs = 10'000'000;

// What a viewer does with an image after its time (the graphic control block's disposal).
constexpr int kKeepInPlace = 1;
constexpr int kRestorePrevious = 3;

// The parts of the file, as GIF89a lays them out.
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kApplicationLabel = 0xFF;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

// A 16-bit field, low byte first.
void PutWord(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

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
  if (!file_) return;
  std::string ignored;
  Close(pending_.valid ? pending_.at : origin_, ignored);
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
  return true;
}

bool GifWriter::Fail(std::string& error) {
  failed_ = true;
  if (!file_) {
    error = MessageItem(path_) + ": no capture is open";
    return false;
  }
  // The file's own reason (a failed write) is kept; this one stands when there is none.
  file_->Fail("GIF encoding failed");
  std::string reason;
  file_->Close(reason);
  error = reason;
  Abandon();
  return false;
}

void GifWriter::Abandon() {
  held_.clear();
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
  pending_.disposal = kKeepInPlace;
  pending_.first = false;
  pending_.valid = true;
}

bool GifWriter::WriteHeader() {
  // The delays and the transparency are GIF89a's.
  std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
  // The logical screen: its size, then no global colour table (every image has its own),
  // 8 bits of colour resolution and the table-size bits all set, background index 0, no
  // aspect ratio.
  PutWord(out, width_);
  PutWord(out, height_);
  out.insert(out.end(), {0x77, 0, 0});
  // The Netscape application extension: play the animation over and over (a sub-block of
  // three bytes: 1, then a loop count of 0, for ever).
  out.insert(out.end(), {kExtensionIntroducer, kApplicationLabel, 11});
  for (const char c : std::string_view("NETSCAPE2.0")) out.push_back(static_cast<std::uint8_t>(c));
  out.insert(out.end(), {3, 1, 0, 0, 0});
  return file_->Write(out.data(), out.size());
}

bool GifWriter::WriteImage(const Rect& rect, const std::vector<std::uint8_t>& indices,
                           const std::vector<pc::Rgb>& palette, int transparent, int disposal,
                           int delay) {
  // The image before this one is final now; this one's bytes are kept back until the next.
  if (!FlushHeld()) return false;
  PutImage(rect, indices, palette, transparent, disposal, delay);
  return true;
}

bool GifWriter::FlushHeld() {
  if (held_.empty()) return true;
  const bool written = file_->Write(held_.data(), held_.size());
  held_.clear();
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

void GifWriter::PutImage(const Rect& rect, const std::vector<std::uint8_t>& indices,
                         const std::vector<pc::Rgb>& palette, int transparent, int disposal,
                         int delay) {
  // The graphic control extension: the disposal, no user input, whether there is a
  // transparent index, the delay, the transparent index (all bits set when there is none).
  held_.insert(held_.end(), {kExtensionIntroducer, kGraphicControlLabel, 4});
  held_.push_back(static_cast<std::uint8_t>((disposal << 2) | (transparent >= 0 ? 1 : 0)));
  PutWord(held_, delay);
  held_.push_back(static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0xFF));
  held_.push_back(0);
  // The image descriptor with a local colour table of 2^bits entries, the colours as they came
  // and black after them; not interlaced.
  int bits = 1;
  while ((1 << bits) < static_cast<int>(palette.size())) ++bits;
  held_.push_back(kImageSeparator);
  PutWord(held_, rect.x);
  PutWord(held_, rect.y);
  PutWord(held_, rect.w);
  PutWord(held_, rect.h);
  held_.push_back(static_cast<std::uint8_t>(0x80 | (bits - 1)));
  const std::size_t table = held_.size();
  held_.resize(table + 3 * (std::size_t{1} << bits), 0);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    held_[table + 3 * i] = static_cast<std::uint8_t>(palette[i] >> 16);
    held_[table + 3 * i + 1] = static_cast<std::uint8_t>(palette[i] >> 8);
    held_[table + 3 * i + 2] = static_cast<std::uint8_t>(palette[i]);
  }
  // The minimum code size (the table's bits, at least 2), the compressed indices in their
  // sub-blocks and the empty block that ends them.
  const int minCodeSize = std::max(2, bits);
  lzw_.Compress(indices.data(), indices.size(), minCodeSize, compressed_);
  held_.push_back(static_cast<std::uint8_t>(minCodeSize));
  held_.insert(held_.end(), compressed_.begin(), compressed_.end());
  held_.push_back(0);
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
    if (!WriteImage(Rect{0, 0, 1, 1}, kNothing, kBlackAndClear, 1, kKeepInPlace, part())) {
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
  return WriteImage(whole, pending_.indices, pending_.palette, pending_.transparent, kKeepInPlace,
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
  pending_.disposal = kKeepInPlace;
  pending_.first = false;
  pending_.valid = true;
}

bool GifWriter::AddFrame(const pc::Frame& frame, pc::Nanos at, std::string& error,
                         const pc::Rect* changed) {
  if (!file_ || failed_) return Fail(error);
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
  if (undoesPending) pending_.disposal = kRestorePrevious;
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
  if (!file_ || failed_) return Fail(error);
  bool ok = true;
  if (!started_) {
    // No frame came: one black pixel keeps the file a valid picture.
    pc::Frame blank;
    blank.Resize(1, 1);
    ok = AddFrame(blank, end, error);
    if (!ok) return false;
  }
  if (!WriteLast(std::max(end, pending_.at)) || !FlushHeld() || !file_->Write(&kTrailer, 1)) {
    return Fail(error);
  }
  ok = file_->Close(error);
  file_.reset();
  return ok;
}

}  // namespace hosts
