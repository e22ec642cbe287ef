#pragma once
// FFmpeg's libraries, opened when a decoder first needs them rather than by
// every program that links the sound or video role at its start: they bring
// some hundred and twenty libraries of their own, which a program that never
// decodes a movie or a track should not load. Internal to the sound and video
// roles.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every FFmpeg function the decoders call, with the library that holds it.
#define QUEN_FFMPEG_FUNCTIONS(X)            \
  X(avutil, av_channel_layout_default)      \
  X(avutil, av_frame_alloc)                 \
  X(avutil, av_frame_free)                  \
  X(avutil, av_frame_unref)                 \
  X(avutil, av_free)                        \
  X(avutil, av_freep)                       \
  X(avutil, av_get_bytes_per_sample)        \
  X(avutil, av_image_fill_max_pixsteps)     \
  X(avutil, av_log_set_level)               \
  X(avutil, av_malloc)                      \
  X(avutil, av_mallocz)                     \
  X(avutil, av_pix_fmt_desc_get)            \
  X(avutil, av_sample_fmt_is_planar)        \
  X(swresample, swr_alloc_set_opts2)        \
  X(swresample, swr_convert)                \
  X(swresample, swr_free)                   \
  X(swresample, swr_get_out_samples)        \
  X(swresample, swr_init)                   \
  X(swscale, sws_freeContext)               \
  X(swscale, sws_getCachedContext)          \
  X(swscale, sws_scale)                     \
  X(avcodec, av_new_packet)                 \
  X(avcodec, av_packet_alloc)               \
  X(avcodec, av_packet_free)                \
  X(avcodec, av_packet_unref)               \
  X(avcodec, avcodec_alloc_context3)        \
  X(avcodec, avcodec_find_decoder)          \
  X(avcodec, avcodec_free_context)          \
  X(avcodec, avcodec_open2)                 \
  X(avcodec, avcodec_parameters_to_context) \
  X(avcodec, avcodec_receive_frame)         \
  X(avcodec, avcodec_send_packet)           \
  X(avformat, av_codec_get_id)              \
  X(avformat, av_find_best_stream)          \
  X(avformat, av_find_input_format)         \
  X(avformat, av_read_frame)                \
  X(avformat, avformat_alloc_context)       \
  X(avformat, avformat_close_input)         \
  X(avformat, avformat_find_stream_info)    \
  X(avformat, avformat_get_riff_video_tags) \
  X(avformat, avformat_open_input)          \
  X(avformat, avio_alloc_context)           \
  X(avformat, avio_context_free)

namespace plat {

// Typed after FFmpeg's own declarations: a function whose signature changed
// in the headers no longer compiles here.
struct FFmpegFunctions {
#define QUEN_FFMPEG_POINTER(library, name) decltype(&::name) name;
  QUEN_FFMPEG_FUNCTIONS(QUEN_FFMPEG_POINTER)
#undef QUEN_FFMPEG_POINTER
};

// The functions, the libraries opened on the first call and kept open until
// the program ends; null when a library or one of its functions cannot be
// found, which the first call reports on the standard error. May be called
// from several threads.
const FFmpegFunctions* FFmpeg();

}  // namespace plat
