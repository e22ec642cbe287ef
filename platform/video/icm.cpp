/*
 * Decodes compressed video frames through FFmpeg behind an ICM-style handle API. ICLocate picks a
 * decoder from the input header's FOURCC and opens an HIC__ that owns the codec context, frame,
 * packet and scaler. ICSendMessage routes query and begin to Check, each frame to Decompress, and
 * palette messages to the palette map. ICClose deletes the handle. Decompress feeds one packet,
 * keeps the latest decoded frame, and crops the source rectangle in place. It then scales the
 * frame with swscale straight into the destination DIB rows, or for 8-bit output into a BGR24
 * scratch buffer that the palette map converts row by row.
 */
#include "platform/video/icm.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound/ffmpeg_libraries.h"
#include "platform/video/avidemux.h"
#include "platform/video/codecpalette.h"

// Per-handle decoder state; it holds the function table by reference, so that table must outlive
// the handle.
struct plat::HIC__ {
  explicit HIC__(const plat::FFmpegFunctions& functions) : ff(functions) {}
  const plat::FFmpegFunctions& ff;
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  plat::video_impl::PaletteMap palette;
  // BGR24 rows of the paletted path, kept between calls so that resizing reuses the buffer.
  std::vector<plat::BYTE> scratch;
  plat::LONG width = 0;
  // Holds the absolute value of the input height; Check and Decompress compare both source headers
  // and decoded frames against these.
  plat::LONG height = 0;
  // Set by the first decoded frame and never cleared, so later empty or held-back input redraws
  // the last picture.
  bool haveFrame = false;

  // Also runs for a handle ICLocate abandons part-built, when some members are still null.
  ~HIC__() {
    ff.sws_freeContext(scaler);
    ff.av_packet_free(&packet);
    ff.av_frame_free(&frame);
    ff.avcodec_free_context(&context);
  }
};

namespace plat {
namespace {

constexpr LONG kMaxSide = 16384;

struct Target {
  AVPixelFormat format = AV_PIX_FMT_NONE;  // PAL8: the palette map after BGR24
  int bytesPerPixel = 0;
};

// Maps a destination header to the pixel format swscale writes and its bytes per pixel; NONE
// rejects the header. Negative heights mark top-down DIBs and share the same bound, and plain
// 16-bit RGB is taken as 5-5-5.
Target OutputTarget(const BITMAPINFOHEADER* bi) {
  if (!bi || bi->biWidth <= 0 || bi->biWidth > kMaxSide || bi->biHeight == 0 || bi->biHeight > kMaxSide ||
      bi->biHeight < -kMaxSide)
    return {};
  if (bi->biCompression == BI_BITFIELDS && bi->biBitCount == 16) {
    DWORD masks[3];
    // The three colour masks sit where the colour table starts, right after the header.
    std::memcpy(masks, reinterpret_cast<const BITMAPINFO*>(bi)->bmiColors, sizeof masks);
    if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) return {AV_PIX_FMT_RGB565LE, 2};
    if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F) return {AV_PIX_FMT_RGB555LE, 2};
    return {};
  }
  if (bi->biCompression != BI_RGB) return {};
  switch (bi->biBitCount) {
    case 8:
      return {AV_PIX_FMT_PAL8, 1};
    case 16:
      return {AV_PIX_FMT_RGB555LE, 2};
    case 24:
      return {AV_PIX_FMT_BGR24, 3};
    case 32:
      return {AV_PIX_FMT_BGR0, 4};
    default:
      return {};
  }
}

// DIB rows are padded to a multiple of 4 bytes: width 3 at 24 bits is 72 bits, and (72 + 31) / 32
// * 4 gives 12 bytes rather than 9.
std::size_t Pitch(const BITMAPINFOHEADER& bi) {
  return (static_cast<std::size_t>(bi.biWidth) * bi.biBitCount + 31) / 32 * 4;
}

// Compares x against width - w rather than x + w against width, so large offsets cannot overflow;
// x 10 with w 20 fits a width of 30 exactly.
bool Inside(int x, int y, int w, int h, LONG width, LONG height) {
  return x >= 0 && y >= 0 && w > 0 && h > 0 && x <= width - w && y <= std::abs(height) - h;
}

// Bad headers answer ICERR_BADFORMAT and rectangles outside either image answer ICERR_BADPARAM;
// the source must match the size the decoder was opened with.
LRESULT Check(const HIC__& c, const ICDECOMPRESSEX& d) {
  if (!d.lpbiSrc || d.lpbiSrc->biWidth != c.width || std::abs(d.lpbiSrc->biHeight) != c.height) return ICERR_BADFORMAT;
  if (OutputTarget(d.lpbiDst).format == AV_PIX_FMT_NONE) return ICERR_BADFORMAT;
  if (!Inside(d.xSrc, d.ySrc, d.dxSrc, d.dySrc, c.width, c.height) ||
      !Inside(d.xDst, d.yDst, d.dxDst, d.dyDst, d.lpbiDst->biWidth, d.lpbiDst->biHeight))
    return ICERR_BADPARAM;
  return ICERR_OK;
}

// Places the top-left of the rectangle in each plane of a decoded frame.
void CropSource(const FFmpegFunctions& ff, const AVFrame& f, int x, int y, const std::uint8_t* planes[4],
                int pitches[4]) {
  const AVPixFmtDescriptor* desc = ff.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f.format));
  int steps[4] = {};
  ff.av_image_fill_max_pixsteps(steps, nullptr, desc);
  for (int p = 0; p < 4; ++p) {
    pitches[p] = f.linesize[p];
    planes[p] = f.data[p];
    if (!f.data[p]) continue;
    // Chroma planes of subsampled YUV formats hold fewer samples, so in a 4:2:0 format x 10
    // becomes 5 there.
    const bool chroma = (p == 1 || p == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
    const int px = chroma ? x >> desc->log2_chroma_w : x, py = chroma ? y >> desc->log2_chroma_h : y;
    // In paletted formats the second plane is the palette itself, which must not be offset.
    if (!(desc->flags & AV_PIX_FMT_FLAG_PAL) || p == 0)
      planes[p] += static_cast<std::ptrdiff_t>(py) * f.linesize[p] + static_cast<std::ptrdiff_t>(px) * steps[p];
  }
}

LRESULT Decompress(HIC__& c, const ICDECOMPRESSEX& d) {
  if (const LRESULT r = Check(c, d); r != ICERR_OK) return r;
  // biSizeImage is read as the compressed frame's byte count; 0 sends nothing to the decoder.
  const DWORD size = d.lpbiSrc->biSizeImage;
  if (size > 0) {
    // The length is capped below the int range av_new_packet takes, and lpSrc must hold that many
    // bytes.
    if (!d.lpSrc || c.ff.av_new_packet(c.packet, static_cast<int>(std::min<DWORD>(size, 0x7FFFFFF0))) < 0)
      return ICERR_MEMORY;
    std::memcpy(c.packet->data, d.lpSrc, static_cast<std::size_t>(c.packet->size));
    const int sent = c.ff.avcodec_send_packet(c.context, c.packet);
    c.ff.av_packet_unref(c.packet);
    // EAGAIN on send is let through, because the receive below may still drain a frame.
    if (sent < 0 && sent != AVERROR(EAGAIN)) return ICERR_ERROR;
    const int got = c.ff.avcodec_receive_frame(c.context, c.frame);
    if (got == 0)
      c.haveFrame = true;
    else if (got != AVERROR(EAGAIN))
      return ICERR_ERROR;
  }
  // An empty frame, or one the decoder holds back, leaves the picture as it was.
  if ((d.dwFlags & ICDECOMPRESS_HURRYUP) || !c.haveFrame || !d.lpDst) return ICERR_OK;
  // A decoder that changed the picture size would break the rectangles Check validated against
  // width and height.
  if (c.frame->width != c.width || c.frame->height != c.height) return ICERR_ERROR;

  const BITMAPINFOHEADER& out = *d.lpbiDst;
  const Target target = OutputTarget(&out);
  const bool paletted = target.format == AV_PIX_FMT_PAL8;
  const AVPixelFormat made = paletted ? AV_PIX_FMT_BGR24 : target.format;
  // The cached context is reused while sizes and formats stay the same and is rebuilt otherwise;
  // it scales dxSrc by dySrc to dxDst by dyDst.
  c.scaler = c.ff.sws_getCachedContext(c.scaler, d.dxSrc, d.dySrc, static_cast<AVPixelFormat>(c.frame->format), d.dxDst,
                                       d.dyDst, made, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!c.scaler) return ICERR_UNSUPPORTED;
  const std::uint8_t* src[4];
  int srcPitch[4];
  // The plane pointers start at the rectangle's corner, so sws_scale below takes rows 0 to dySrc.
  CropSource(c.ff, *c.frame, d.xSrc, d.ySrc, src, srcPitch);

  const auto pitch = static_cast<std::ptrdiff_t>(Pitch(out));
  const LONG rows = std::abs(out.biHeight);
  auto* base = static_cast<BYTE*>(d.lpDst);
  // The destination's top row: bottom-up DIBs keep it last in memory.
  const auto rowAt = [&](int y) { return base + (out.biHeight > 0 ? rows - 1 - y : y) * pitch; };
  // A negative stride walks bottom-up DIBs upward in memory: with 100 rows, y 0 is memory row 99
  // and y 1 is row 98.
  const std::ptrdiff_t step = out.biHeight > 0 ? -pitch : pitch;
  if (!paletted) {
    std::uint8_t* dst[4] = {rowAt(d.yDst) + static_cast<std::ptrdiff_t>(d.xDst) * target.bytesPerPixel};
    int dstPitch[4] = {static_cast<int>(step)};
    c.ff.sws_scale(c.scaler, src, srcPitch, 0, d.dySrc, dst, dstPitch);
    return ICERR_OK;
  }
  // The scratch rows are packed without padding, at 3 bytes a pixel.
  const auto scratchPitch = static_cast<std::size_t>(d.dxDst) * 3;
  c.scratch.resize(scratchPitch * static_cast<std::size_t>(d.dyDst));
  std::uint8_t* dst[4] = {c.scratch.data()};
  int dstPitch[4] = {static_cast<int>(scratchPitch)};
  c.ff.sws_scale(c.scaler, src, srcPitch, 0, d.dySrc, dst, dstPitch);
  // Each BGR24 row is mapped to one byte per pixel at its destination row, with the row and column
  // of its first pixel passed along.
  for (int y = 0; y < d.dyDst; ++y)
    c.palette.Map(c.scratch.data() + static_cast<std::size_t>(y) * scratchPitch, rowAt(d.yDst + y) + d.xDst, d.dxDst,
                  d.yDst + y, d.xDst);
  return ICERR_OK;
}

LRESULT SetPalette(HIC__& c, const BITMAPINFO* bi) {
  if (!bi) {
    c.palette.SetPalette(video_impl::DefaultCodecPalette());
    return ICERR_OK;
  }
  // biClrUsed 0 means a full 256 entries; entries past a shorter table keep the default colours.
  const DWORD used = bi->bmiHeader.biClrUsed;
  if (bi->bmiHeader.biBitCount != 8 || used > 256) return ICERR_BADFORMAT;
  video_impl::CodecPalette p = video_impl::DefaultCodecPalette();
  std::memcpy(p.data(), bi->bmiColors, sizeof(RGBQUAD) * (used ? used : 256));
  c.palette.SetPalette(p);
  return ICERR_OK;
}

LRESULT GetPalette(HIC__& c, BITMAPINFO* out) {
  // A null buffer asks for the size to provide: the header plus 256 four-byte entries.
  if (!out) return static_cast<LRESULT>(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  std::memcpy(out->bmiColors, c.palette.Palette().data(), 256 * sizeof(RGBQUAD));
  out->bmiHeader.biClrUsed = 256;
  return ICERR_OK;
}

}  // namespace

HIC ICLocate(FOURCC type, FOURCC handler, const BITMAPINFOHEADER* in, const BITMAPINFOHEADER* out, WORD mode) {
  // Only decompression of video, or of an unspecified type, is offered; out may be null, which
  // skips the output check.
  if ((type != 0 && type != ICTYPE_VIDEO) || mode != ICMODE_DECOMPRESS || !in) return nullptr;
  // A biSize under 40 cannot hold a full BITMAPINFOHEADER; anything past 40 bytes is read as codec
  // extra data below.
  if (in->biSize < 40 || in->biWidth <= 0 || in->biWidth > kMaxSide || in->biHeight == 0 ||
      std::abs(in->biHeight) > kMaxSide)
    return nullptr;
  if (out && OutputTarget(out).format == AV_PIX_FMT_NONE) return nullptr;
  const FFmpegFunctions* const ff = FFmpeg();
  if (!ff) return nullptr;
  video_impl::QuietFFmpeg(*ff);
  // The tag list is null-terminated, as av_codec_get_id expects.
  const AVCodecTag* const tags[] = {ff->avformat_get_riff_video_tags(), nullptr};
  AVCodecID id = AV_CODEC_ID_NONE;
  // The handler FOURCC is tried first, and the header's compression second.
  if (handler != 0) id = ff->av_codec_get_id(tags, handler);
  if (id == AV_CODEC_ID_NONE) id = ff->av_codec_get_id(tags, in->biCompression);
  const AVCodec* decoder = id == AV_CODEC_ID_NONE ? nullptr : ff->avcodec_find_decoder(id);
  if (!decoder) return nullptr;

  auto c = std::make_unique<HIC__>(*ff);
  c->context = ff->avcodec_alloc_context3(decoder);
  c->frame = ff->av_frame_alloc();
  c->packet = ff->av_packet_alloc();
  // Returning here lets the unique_ptr delete the handle, freeing whatever was already allocated.
  if (!c->context || !c->frame || !c->packet) return nullptr;
  c->width = in->biWidth;
  c->height = std::abs(in->biHeight);
  AVCodecContext& ctx = *c->context;
  ctx.width = c->width;
  ctx.height = c->height;
  ctx.codec_tag = in->biCompression;
  ctx.bits_per_coded_sample = in->biBitCount;
  ctx.thread_count = 1;
  // The codec's extra bytes follow the header; raw rows say bottom-up by their
  // height, which FFmpeg's raw decoder takes from a marker.
  const BYTE* extra = reinterpret_cast<const BYTE*>(in) + 40;
  // Extra data is capped at 1 MiB; biSize is at least 40 by the check above, so the subtraction
  // cannot wrap.
  std::size_t extraSize = std::min<std::size_t>(in->biSize - 40, 1 << 20);
  static constexpr BYTE kBottomUp[] = "BottomUp";
  if (id == AV_CODEC_ID_RAWVIDEO && in->biHeight > 0) {
    extra = kBottomUp;
    extraSize = sizeof kBottomUp;
  }
  if (extraSize > 0) {
    // FFmpeg reads past extra data, so zeroed padding follows it.
    ctx.extradata = static_cast<std::uint8_t*>(ff->av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!ctx.extradata) return nullptr;
    std::memcpy(ctx.extradata, extra, extraSize);
    ctx.extradata_size = static_cast<int>(extraSize);
  }
  if (ff->avcodec_open2(&ctx, decoder, nullptr) < 0) return nullptr;
  // The caller owns the handle from here and frees it with ICClose.
  return c.release();
}

LRESULT ICClose(HIC codec) {
  delete codec;
  return ICERR_OK;
}

LRESULT ICSendMessage(HIC codec, UINT message, std::uintptr_t p1, std::uintptr_t p2) {
  if (!codec) return ICERR_BADHANDLE;
  // For the decompress messages p1 points at an ICDECOMPRESSEX; the palette messages read p1 or p2
  // as a BITMAPINFO instead.
  const auto* d = reinterpret_cast<const ICDECOMPRESSEX*>(p1);
  switch (message) {
    case ICM_DECOMPRESSEX_QUERY:
    case ICM_DECOMPRESSEX_BEGIN:
      return d ? Check(*codec, *d) : ICERR_BADPARAM;
    case ICM_DECOMPRESSEX:
      return d ? Decompress(*codec, *d) : ICERR_BADPARAM;
    case ICM_DECOMPRESSEX_END:
      // Nothing is torn down at the end; the decoder keeps its state until ICClose.
      return ICERR_OK;
    case ICM_DECOMPRESS_SET_PALETTE:
      return SetPalette(*codec, reinterpret_cast<const BITMAPINFO*>(p1));
    case ICM_DECOMPRESS_GET_PALETTE:
      return GetPalette(*codec, reinterpret_cast<BITMAPINFO*>(p2));
    default:
      return ICERR_UNSUPPORTED;
  }
}

}  // namespace plat
