// The media libraries loaded on first use: FFmpeg's utility, resampling,
// container, codec and scaler libraries and FluidSynth. Together with what
// they pull in they are well over a hundred shared libraries (libavutil alone
// brings the video acceleration and X11 client libraries), so the program
// does not link them: a game that plays no such file never pays for loading
// them.
//
// AvUtil(), Ffmpeg() and Fluid() load their libraries once (safe from any
// thread) and return the table of calls, or nullptr when a library or one of
// its functions is missing; that is reported once on stderr. Sound decoding
// needs only AvUtil() (the resampler); Ffmpeg() succeeds only when AvUtil()
// does, so code holding Ffmpeg()'s table may use AvUtil()'s.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fluidsynth.h>

// Every call made through a table: X(library, function).
#define MRV_AVUTIL_FUNCTIONS(X)               \
  X(avutil, av_channel_layout_check)          \
  X(avutil, av_channel_layout_copy)           \
  X(avutil, av_channel_layout_default)        \
  X(avutil, av_channel_layout_uninit)         \
  X(avutil, av_frame_alloc)                   \
  X(avutil, av_frame_free)                    \
  X(avutil, av_frame_move_ref)                \
  X(avutil, av_frame_unref)                   \
  X(avutil, av_freep)                         \
  X(avutil, av_get_bytes_per_sample)          \
  X(avutil, av_log_set_level)                 \
  X(avutil, av_malloc)                        \
  X(avutil, av_rescale_q)                     \
  X(avutil, av_strerror)                      \
  X(swresample, swr_alloc_set_opts2)          \
  X(swresample, swr_convert)                  \
  X(swresample, swr_free)                     \
  X(swresample, swr_get_out_samples)          \
  X(swresample, swr_init)                     \
  X(swresample, swr_set_matrix)

#define MRV_FFMPEG_FUNCTIONS(X)               \
  X(avformat, av_find_best_stream)            \
  X(avformat, av_read_frame)                  \
  X(avformat, avformat_alloc_context)         \
  X(avformat, avformat_close_input)           \
  X(avformat, avformat_find_stream_info)      \
  X(avformat, avformat_open_input)            \
  X(avformat, avformat_seek_file)             \
  X(avformat, avio_alloc_context)             \
  X(avformat, avio_context_free)              \
  X(avcodec, av_packet_alloc)                 \
  X(avcodec, av_packet_free)                  \
  X(avcodec, av_packet_unref)                 \
  X(avcodec, avcodec_alloc_context3)          \
  X(avcodec, avcodec_find_decoder)            \
  X(avcodec, avcodec_flush_buffers)           \
  X(avcodec, avcodec_free_context)            \
  X(avcodec, avcodec_open2)                   \
  X(avcodec, avcodec_parameters_to_context)   \
  X(avcodec, avcodec_receive_frame)           \
  X(avcodec, avcodec_send_packet)             \
  X(swscale, sws_freeContext)                 \
  X(swscale, sws_getContext)                  \
  X(swscale, sws_scale)

// Writing a video (--video): the encoders and the muxer. A table of its own,
// so that a library without them still plays every sound and movie.
#define MRV_ENCODER_FUNCTIONS(X)                \
  X(avutil, av_frame_get_buffer)                \
  X(avutil, av_frame_make_writable)             \
  X(avutil, av_opt_set)                         \
  X(avutil, av_opt_set_int)                     \
  X(avutil, av_sample_fmt_is_planar)            \
  X(avformat, av_interleaved_write_frame)       \
  X(avformat, av_write_trailer)                 \
  X(avformat, avformat_alloc_output_context2)   \
  X(avformat, avformat_free_context)            \
  X(avformat, avformat_new_stream)              \
  X(avformat, avformat_write_header)            \
  X(avformat, avio_closep)                      \
  X(avformat, avio_open)                        \
  X(avcodec, av_packet_rescale_ts)              \
  X(avcodec, avcodec_find_encoder_by_name)      \
  X(avcodec, avcodec_parameters_from_context)   \
  X(avcodec, avcodec_receive_packet)            \
  X(avcodec, avcodec_send_frame)

#define MRV_FLUID_FUNCTIONS(X)                     \
  X(fluidsynth, delete_fluid_player)               \
  X(fluidsynth, delete_fluid_settings)             \
  X(fluidsynth, delete_fluid_synth)                \
  X(fluidsynth, fluid_player_add_mem)              \
  X(fluidsynth, fluid_player_get_status)           \
  X(fluidsynth, fluid_player_play)                 \
  X(fluidsynth, fluid_player_stop)                 \
  X(fluidsynth, fluid_set_log_function)            \
  X(fluidsynth, fluid_settings_setnum)             \
  X(fluidsynth, fluid_settings_setstr)             \
  X(fluidsynth, fluid_synth_get_active_voice_count) \
  X(fluidsynth, fluid_synth_sfload)                \
  X(fluidsynth, fluid_synth_system_reset)          \
  X(fluidsynth, fluid_synth_write_s16)             \
  X(fluidsynth, new_fluid_player)                  \
  X(fluidsynth, new_fluid_settings)                \
  X(fluidsynth, new_fluid_synth)

#define MRV_MEDIA_CALL(library, function) decltype(&::function) function = nullptr;

namespace mrv {

struct AvUtilCalls {
  MRV_AVUTIL_FUNCTIONS(MRV_MEDIA_CALL)
};

struct FfmpegCalls {
  MRV_FFMPEG_FUNCTIONS(MRV_MEDIA_CALL)
};

struct EncoderCalls {
  MRV_ENCODER_FUNCTIONS(MRV_MEDIA_CALL)
};

struct FluidCalls {
  MRV_FLUID_FUNCTIONS(MRV_MEDIA_CALL)
};

const AvUtilCalls* AvUtil();
const FfmpegCalls* Ffmpeg();
// AvUtil()'s table where it is known to be loaded: after AvUtil() or Ffmpeg()
// returned a table.
inline const AvUtilCalls& Av() { return *AvUtil(); }
// The encoders' table; succeeds only when Ffmpeg() does, so code holding it
// may use Ffmpeg()'s and AvUtil()'s tables too.
const EncoderCalls* Encoders();
const FluidCalls* Fluid();

}  // namespace mrv

#undef MRV_MEDIA_CALL
