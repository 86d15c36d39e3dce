/*
 * Encodes a synthetic test clip into an AVI file through FFmpeg. The pictures, and the sound if
 * asked for, each get a stream and an opened encoder before the header is written; after it come
 * all pictures, then all sound, then the trailer. Both kinds of frame take the same path: encode
 * sends one to its encoder and drain moves the finished packets to the muxer. A step that fails
 * ends the run with false, and the Writer's destructor frees what exists by then.
 */
#include "ClipWriter.h"
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace pftest
{

namespace
{

/** Everything one writing run allocates, freed whatever happens. */
struct Writer
{
	AVFormatContext* format = nullptr;
	AVCodecContext* video = nullptr;
	AVCodecContext* audio = nullptr;
	// The streams belong to the format context and are freed with it.
	AVStream* videoStream = nullptr;
	AVStream* audioStream = nullptr;
	AVFrame* frame = nullptr;
	AVPacket* packet = nullptr;

	~Writer()
	{
		avcodec_free_context(&video);
		avcodec_free_context(&audio);
		av_frame_free(&frame);
		av_packet_free(&packet);
		// The output file is closed first, because the context that holds its handle goes next.
		// After an early return the handle may still be null.
		if (format)
		{
			if (format->pb)
				avio_closep(&format->pb);
			avformat_free_context(format);
		}
	}

	bool drain(AVCodecContext* codec, AVStream* stream)
	{
		for (;;)
		{
			const int r = avcodec_receive_packet(codec, packet);
			// Neither code is a failure: EAGAIN means the encoder wants another frame, EOF that it
			// is flushed.
			if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
				return true;
			if (r < 0)
				return false;
			// Writing the header may change the stream's time base, so packet times are converted
			// from the encoder's.
			av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
			packet->stream_index = stream->index;
			if (av_interleaved_write_frame(format, packet) < 0)
				return false;
		}
	}

	bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* input)
	{
		return avcodec_send_frame(codec, input) >= 0 && drain(codec, stream);
	}
};

} // namespace

bool writeClip(const std::string& path, const ClipSpec& spec)
{
	Writer w;
	if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0)
		return false;
	const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
	if (!mpeg4 || !(w.videoStream = avformat_new_stream(w.format, nullptr)) || !(w.video = avcodec_alloc_context3(mpeg4)))
		return false;
	w.video->width = spec.width;
	w.video->height = spec.height;
	w.video->pix_fmt = AV_PIX_FMT_YUV420P;
	w.video->time_base = AVRational{1, spec.framesPerSecond};
	w.video->framerate = AVRational{spec.framesPerSecond, 1};
	// Makes each picture a key picture that decodes without its neighbours.
	w.video->gop_size = 1;
	w.videoStream->time_base = w.video->time_base;
	if (avcodec_open2(w.video, mpeg4, nullptr) < 0 || avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0)
		return false;

	if (spec.soundRate > 0)
	{
		const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
		if (!pcm || !(w.audioStream = avformat_new_stream(w.format, nullptr)) || !(w.audio = avcodec_alloc_context3(pcm)))
			return false;
		w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
		w.audio->sample_rate = spec.soundRate;
		AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
		av_channel_layout_copy(&w.audio->ch_layout, &mono);
		w.audio->time_base = AVRational{1, spec.soundRate};
		w.audioStream->time_base = w.audio->time_base;
		if (avcodec_open2(w.audio, pcm, nullptr) < 0 || avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) < 0)
			return false;
	}

	if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(w.format, nullptr) < 0)
		return false;
	w.frame = av_frame_alloc();
	w.packet = av_packet_alloc();
	if (!w.frame || !w.packet)
		return false;

	for (int i = 0; i < spec.frames; ++i)
	{
		// Drops the last picture's buffer, which the encoder may still reference, so that a new
		// one is filled instead.
		av_frame_unref(w.frame);
		w.frame->format = AV_PIX_FMT_YUV420P;
		w.frame->width = spec.width;
		w.frame->height = spec.height;
		if (av_frame_get_buffer(w.frame, 0) < 0)
			return false;
		// Runs from 128 to 228: with 5 pictures 128, 153, 178, 203, 228. A single picture divides
		// by 1 and gets 128.
		const int v = 128 + 100 * i / (spec.frames > 1 ? spec.frames - 1 : 1);
		for (int y = 0; y < spec.height; ++y)
			memset(w.frame->data[0] + y * w.frame->linesize[0], 81, spec.width);
		for (int y = 0; y < spec.height / 2; ++y)
		{
			memset(w.frame->data[1] + y * w.frame->linesize[1], 90, spec.width / 2);
			memset(w.frame->data[2] + y * w.frame->linesize[2], v, spec.width / 2);
		}
		w.frame->pts = i;
		if (!w.encode(w.video, w.videoStream, w.frame))
			return false;
	}
	// A null frame flushes the encoder, which takes no more pictures afterwards.
	if (!w.encode(w.video, w.videoStream, nullptr))
		return false;

	if (w.audio)
	{
		const int total = spec.soundRate * spec.frames / spec.framesPerSecond;
		// PCM encoders report a frame size of 0, so blocks of 1024 are used; 2500 samples go out
		// as 1024, 1024 and 452.
		const int block = w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
		for (int start = 0; start < total; start += block)
		{
			const int n = total - start < block ? total - start : block;
			av_frame_unref(w.frame);
			w.frame->format = AV_SAMPLE_FMT_S16;
			w.frame->sample_rate = spec.soundRate;
			w.frame->nb_samples = n;
			av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
			if (av_frame_get_buffer(w.frame, 0) < 0)
				return false;
			int16_t* samples = reinterpret_cast<int16_t*>(w.frame->data[0]);
			for (int i = 0; i < n; ++i)
				samples[i] = static_cast<int16_t>(8000 * sin(2 * M_PI * 440.0 * (start + i) / spec.soundRate));
			// The time base is one sample, so the block's first sample number is its time.
			w.frame->pts = start;
			if (!w.encode(w.audio, w.audioStream, w.frame))
				return false;
		}
		if (!w.encode(w.audio, w.audioStream, nullptr))
			return false;
	}
	return av_write_trailer(w.format) >= 0;
}

} // pftest
