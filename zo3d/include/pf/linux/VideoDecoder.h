#ifndef PF_LINUX_VIDEODECODER_H
#define PF_LINUX_VIDEODECODER_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/String.h>
#include <cstdint>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace pf
{

/** Decodes a movie file with FFmpeg into RGBA pictures and 16-bit stereo sound. */
class VideoDecoder : public lang::Object
{
public:
	enum
	{
		/** Largest picture side taken from a file. */
		MAX_SIDE = 4096,
		SOUND_RATE = 44100,
		SOUND_CHANNELS = 2,
	};

	/**
	 * Opens the file and its decoders. Throws io::FileNotFoundException when
	 * the file cannot be opened and io::IOException when it holds no
	 * decodable picture stream.
	 */
	explicit VideoDecoder(const lang::String& path);
	~VideoDecoder() override;

	int width() const { return m_width; }
	int height() const { return m_height; }
	bool hasSound() const { return m_audio != nullptr; }

	/**
	 * Decodes on to the next picture. Sound decoded on the way is appended to
	 * sound as interleaved stereo samples at SOUND_RATE.
	 * @param time Receives the picture's time from the start, in seconds.
	 * @return false at the end of the movie.
	 */
	bool nextPicture(double* time, lang::Array<int16_t>* sound);

	/** The last picture: width() x height() RGBA pixels, rows of width() * 4 bytes. */
	const uint8_t* picture() const { return m_rgba.data(); }

private:
	lang::String m_path;
	AVFormatContext* m_format;
	AVCodecContext* m_video;
	AVCodecContext* m_audio;
	int m_videoStream;
	int m_audioStream;
	SwsContext* m_scale;
	SwrContext* m_resample;
	AVFrame* m_frame;
	AVPacket* m_packet;
	int m_width;
	int m_height;
	lang::Array<uint8_t> m_rgba;
	double m_lastTime;
	double m_frameSeconds;
	bool m_inputDone;

	void openAudio();
	void convertPicture();
	void decodeSound(const AVPacket* packet, lang::Array<int16_t>* sound);
	void freeDecoders();

	VideoDecoder(const VideoDecoder&) = delete;
	VideoDecoder& operator=(const VideoDecoder&) = delete;
};

} // pf

#endif
