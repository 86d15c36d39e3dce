/*
 * Turns a movie file into RGBA pictures and 16-bit stereo sound through FFmpeg. The constructor
 * opens the container and the codecs; nextPicture() then reads packets until one picture is ready,
 * appending the sound it meets on the way to the caller's array. Both streams come from one
 * demuxer, so sound is decoded only as far as the search for a picture goes. Pictures are scaled
 * into one buffer of fixed size, which the next picture overwrites.
 */
#include <pf/linux/VideoDecoder.h>
#include <io/DataCorruptedException.h>
#include <io/FileNotFoundException.h>
#include <io/IOException.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>
#include <climits>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace pf
{

// A picture without a time of its own follows the previous one at this rate.
static const double DEFAULT_FRAME_SECONDS = 1.0 / 25.0;

// One audio frame yields at most this many output samples per channel; a frame
// claiming more is damaged.
static const int MAX_SOUND_FRAME = 1 << 20;

// Null means no decoder exists or it refused the stream; the constructor treats that as fatal,
// openAudio() as silence. The caller owns the returned context.
static AVCodecContext* openCodec(AVFormatContext* format, int stream)
{
	const AVCodecParameters* params = format->streams[stream]->codecpar;
	const AVCodec* codec = avcodec_find_decoder(params->codec_id);
	if (!codec)
		return nullptr;
	AVCodecContext* context = avcodec_alloc_context3(codec);
	if (!context)
		lang::throw_OutOfMemoryException();
	if (avcodec_parameters_to_context(context, params) < 0 || avcodec_open2(context, codec, nullptr) < 0)
	{
		avcodec_free_context(&context);
		return nullptr;
	}
	context->pkt_timebase = format->streams[stream]->time_base;
	return context;
}

VideoDecoder::VideoDecoder(const lang::String& path) :
	m_path(path), m_format(nullptr), m_video(nullptr), m_audio(nullptr), m_videoStream(-1), m_audioStream(-1),
	m_scale(nullptr), m_resample(nullptr), m_frame(nullptr), m_packet(nullptr), m_width(0), m_height(0),
	m_lastTime(0), m_frameSeconds(DEFAULT_FRAME_SECONDS), m_inputDone(false)
{
	if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0)
	{
		m_format = nullptr;
		lang::throwError(io::FileNotFoundException(lang::Format("Cannot open movie {0}", path)));
	}
	// A constructor that throws gets no destructor call, so the catch block must release whatever
	// was opened up to then.
	try
	{
		if (avformat_find_stream_info(m_format, nullptr) < 0)
			lang::throwError(io::IOException(lang::Format("Cannot read movie {0}", path)));
		m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
		if (m_videoStream < 0 || !(m_video = openCodec(m_format, m_videoStream)))
			lang::throwError(io::IOException(lang::Format("No playable picture in movie {0}", path)));
		m_width = m_video->width;
		m_height = m_video->height;
		if (m_width <= 0 || m_height <= 0 || m_width > MAX_SIDE || m_height > MAX_SIDE)
			lang::throwError(io::DataCorruptedException(
				lang::Format("Bad picture size {0,#}x{1,#} in movie {2}", m_width, m_height, path)));
		// The inverse of the rate is the step for pictures without a time: 30000/1001 gives about
		// 0.0334 s. An unknown rate leaves the default 0.04 s.
		const AVRational rate = av_guess_frame_rate(m_format, m_format->streams[m_videoStream], nullptr);
		if (rate.num > 0 && rate.den > 0)
			m_frameSeconds = av_q2d(av_inv_q(rate));
		openAudio();
		m_frame = av_frame_alloc();
		m_packet = av_packet_alloc();
		if (!m_frame || !m_packet)
			lang::throw_OutOfMemoryException();
		// Four bytes a pixel: 640x360 takes 921600. The size check above bounds this product.
		m_rgba.resize(m_width * m_height * 4);
	}
	catch (...)
	{
		freeDecoders();
		throw;
	}
}

VideoDecoder::~VideoDecoder()
{
	freeDecoders();
}

// Works on a half-built object as well as a finished one: the FFmpeg calls accept null, and each
// pointer is null afterwards.
void VideoDecoder::freeDecoders()
{
	sws_freeContext(m_scale);
	m_scale = nullptr;
	swr_free(&m_resample);
	av_frame_free(&m_frame);
	av_packet_free(&m_packet);
	avcodec_free_context(&m_video);
	avcodec_free_context(&m_audio);
	if (m_format)
		avformat_close_input(&m_format);
}

// On failure m_audio is left null while m_audioStream may still hold a valid index, so m_audio is
// what tells whether there is sound.
void VideoDecoder::openAudio()
{
	// A movie whose sound cannot be played still plays, silently.
	m_audioStream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoStream, nullptr, 0);
	if (m_audioStream < 0 || !(m_audio = openCodec(m_format, m_audioStream)))
		return;
	AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
	AVChannelLayout in;
	if (m_audio->ch_layout.nb_channels <= 0 || m_audio->sample_rate <= 0 ||
		av_channel_layout_copy(&in, &m_audio->ch_layout) < 0)
	{
		avcodec_free_context(&m_audio);
		return;
	}
	if (in.order == AV_CHANNEL_ORDER_UNSPEC)
		av_channel_layout_default(&in, in.nb_channels);
	// The resampler copies the layout, so the local one can be released straight afterwards,
	// whatever the result.
	const int made = swr_alloc_set_opts2(&m_resample, &stereo, AV_SAMPLE_FMT_S16, SOUND_RATE, &in,
		m_audio->sample_fmt, m_audio->sample_rate, 0, nullptr);
	av_channel_layout_uninit(&in);
	if (made < 0 || swr_init(m_resample) < 0)
	{
		swr_free(&m_resample);
		avcodec_free_context(&m_audio);
	}
}

// Asks the decoder for a picture first and feeds it only when it wants more, since a packet may
// yield no picture or several. Sound is appended, never cleared, and may have been added even when
// the result is false, so the caller must still take it then.
bool VideoDecoder::nextPicture(double* time, lang::Array<int16_t>* sound)
{
	for (;;)
	{
		const int received = avcodec_receive_frame(m_video, m_frame);
		if (received == 0)
		{
			convertPicture();
			// Read before the frame is unreferenced, which resets its fields. With a time base of
			// 1/90000, 9000 means 0.1 s; a following picture without a time gets 0.14 s at the
			// default step.
			const int64_t pts = m_frame->best_effort_timestamp;
			const double t = pts == AV_NOPTS_VALUE ? m_lastTime + m_frameSeconds
				: pts * av_q2d(m_format->streams[m_videoStream]->time_base);
			av_frame_unref(m_frame);
			m_lastTime = t;
			*time = t;
			return true;
		}
		if (received == AVERROR_EOF)
			return false;
		if (received != AVERROR(EAGAIN))
			lang::throwError(io::DataCorruptedException(lang::Format("Damaged picture in movie {0}", m_path)));
		// Once the flush has been sent there is nothing left to feed, so a decoder still asking
		// for input ends the movie instead of looping.
		if (m_inputDone)
			return false;

		// A read error counts as the end of input too, so a truncated movie plays as far as it can
		// be read.
		const int read = av_read_frame(m_format, m_packet);
		if (read < 0)
		{
			// End of input: flush what the decoders hold.
			m_inputDone = true;
			avcodec_send_packet(m_video, nullptr);
			if (m_audio)
				decodeSound(nullptr, sound);
			continue;
		}
		if (m_packet->stream_index == m_videoStream)
		{
			// A damaged packet is skipped; the decoder resynchronises on the next key picture.
			avcodec_send_packet(m_video, m_packet);
		}
		else if (m_audio && m_packet->stream_index == m_audioStream)
		{
			decodeSound(m_packet, sound);
		}
		// Packets of other streams, such as subtitles, come straight here and are dropped.
		av_packet_unref(m_packet);
	}
}

void VideoDecoder::convertPicture()
{
	if (m_frame->width <= 0 || m_frame->height <= 0 || m_frame->width > MAX_SIDE || m_frame->height > MAX_SIDE)
		lang::throwError(io::DataCorruptedException(lang::Format("Bad picture size in movie {0}", m_path)));
	// A picture whose size changed mid-stream is scaled to the size the movie started with.
	m_scale = sws_getCachedContext(m_scale, m_frame->width, m_frame->height,
		static_cast<AVPixelFormat>(m_frame->format), m_width, m_height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
		nullptr, nullptr);
	// The call above frees an old context that no longer fits, so a null result leaves nothing to
	// release twice.
	if (!m_scale)
		lang::throwError(io::DataCorruptedException(lang::Format("Unsupported picture format in movie {0}", m_path)));
	uint8_t* planes[4] = {m_rgba.data(), nullptr, nullptr, nullptr};
	// Rows are packed without padding, as the texture upload in VideoScreen expects.
	int pitches[4] = {m_width * 4, 0, 0, 0};
	sws_scale(m_scale, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, pitches);
}

// A null packet flushes the decoder. Every frame is drained before returning, so the decoder has
// room for the next packet; one it rejects costs only its own sound.
void VideoDecoder::decodeSound(const AVPacket* packet, lang::Array<int16_t>* sound)
{
	if (avcodec_send_packet(m_audio, packet) < 0)
		return;
	// The frame is freed however this ends, a failed allocation of the sound buffer included.
	struct FrameDeleter
	{
		void operator()(AVFrame* f) const { av_frame_free(&f); }
	};
	const std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
	if (!frame)
		lang::throw_OutOfMemoryException();
	while (avcodec_receive_frame(m_audio, frame.get()) == 0)
	{
		// An upper bound that includes samples the resampler still holds, so the array is first
		// grown to it and then cut to what was made. With room for 2064 and 2048 made, two
		// channels grow it by 4128 and keep 4096.
		const int room = swr_get_out_samples(m_resample, frame->nb_samples);
		if (room > 0 && room <= MAX_SOUND_FRAME)
		{
			const int start = sound->size();
			// A movie with endless sound and no pictures must not wrap the buffer's size.
			if (start > INT_MAX - room * SOUND_CHANNELS)
				lang::throwError(io::DataCorruptedException(lang::Format("Too much sound between pictures in movie {0}", m_path)));
			sound->resize(start + room * SOUND_CHANNELS);
			// Taken after the resize, which may move the data.
			uint8_t* out = reinterpret_cast<uint8_t*>(sound->data() + start);
			const int made = swr_convert(m_resample, &out, room, const_cast<const uint8_t**>(frame->extended_data),
				frame->nb_samples);
			sound->resize(start + (made > 0 ? made : 0) * SOUND_CHANNELS);
		}
		av_frame_unref(frame.get());
	}
}

} // pf
