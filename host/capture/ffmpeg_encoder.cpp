/*
 * Encodes captured pictures, sound and subtitle text into one file through FFmpeg. The
 * constructors fix the container and codecs, create the streams and write the header; pictures,
 * samples and cues may then arrive, and finish() comes last, once, to drain the encoders, write
 * the trailer and commit the file. Frames for .mp4 pass through a colour conversion, Matroska
 * frames go to parallel FFV1 lanes, and .avi pictures keep their palette indexes. Sound waits in a
 * buffer until an encoder frame is full. FFmpeg's output returns through Write and Seek, and
 * errors it reports become std::runtime_error.
 */
#include "host/capture/video_encoder_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/capture/ffv1_lanes.h"
#include "lib/files/output_file.h"
#include "lib/text/ascii.h"
#include "pc/mixer.h"

namespace host {
namespace {

// The refresh of the VGA's 400-line modes: 25,175,000 / 359,200 frames a second.
constexpr AVRational kFramePeriod{1796, 125875};
// The rate of the sound in an .mp4; the mixer's samples are resampled to it, while FLAC and PCM
// keep the mixer's own rate.
constexpr int kAacRate = 48000;
constexpr int kIoBufferBytes = 1 << 16;

// Upper or lower case does not matter, so "A.MP4" counts too. The answer picks the container and
// both codecs; with another extension the file becomes Matroska, unless the palette constructor is
// used.
bool IsMp4(const std::filesystem::path& path) { return xp::AsciiLower(path.extension().string()) == ".mp4"; }

// Pixels of a picture of width x height shown at 4:3.
AVRational DisplayAspect(int width, int height) {
    // The pixel's shape is (4/3) / (width/height). For 320 x 200 that is 800:960, reduced to 5:6;
    // for 640 x 480 it is 1:1.
    AVRational aspect{};
    av_reduce(&aspect.num, &aspect.den, 4LL * height, 3LL * width, 1 << 16);
    return aspect;
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Everything FFmpeg needs for one file, freed in the destructor.
struct Encoder {
    std::string name;
    xp::OutputFile file;
    // position is where the next write lands and stays within 0 to fileSize. It falls behind
    // fileSize when a muxer seeks back to patch something it wrote earlier.
    std::int64_t position = 0, fileSize = 0;  // of the bytes written so far
    bool mp4 = false;
    bool avi = false;  // ZMBV palette pictures and PCM sound
    int width = 0, height = 0;

    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVStream* subtitleStream = nullptr;  // with subtitles: packets of text, no encoder
    // The scaler and the resampler exist for .mp4 alone and stay null for the other two
    // containers.
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // One picture serves frame after frame on the .mp4 and .avi paths; the FFV1 lanes fill frames
    // of their own.
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    // Shared by send() and addSubtitles(). This works because av_interleaved_write_frame takes
    // over the contents and leaves the packet blank for its next use.
    AVPacket* packet = nullptr;
    std::unique_ptr<Ffv1Lanes> lanes_;  // FFV1: the encoders of the frames

    // On the .mp4 and .avi paths this is also the next picture's timestamp, in units of
    // kFramePeriod.
    std::int64_t framesWritten = 0;
    // Doubles as the timestamp of the next sound frame, so it counts samples of silence added as
    // padding too.
    std::int64_t samplesWritten = 0;  // at the encoder's rate
    std::vector<std::int16_t> pcm;    // FLAC: samples not yet in a frame
    std::vector<float> resampled;     // AAC: the same, resampled
    bool finished = false;
    std::string writeError;  // the output writer's own message, once a write failed

    Encoder(const std::filesystem::path& path, CaptureSize size, bool subtitles = false)
        : name(path.string()), file(path), mp4(IsMp4(path)) {
        // A native .mp4 has each pixel doubled: 4:2:0 chroma then covers one
        // pixel's colour, not four pixels' blend.
        const int doubled = mp4 ? 2 : 1;
        // A native .mp4 is therefore 640 x 400, and addFrame expects that many pixels: the
        // doubling is done before the frame gets here. Both sides double, so the pixel shape stays
        // 5:6.
        width = size == CaptureSize::Native ? 320 * doubled : kScreenshotWidth;
        height = size == CaptureSize::Native ? 200 * doubled : kScreenshotHeight;
        openContainer();
        openVideo(size);
        start(subtitles);
    }

    Encoder(const std::filesystem::path& path, int pictureWidth, int pictureHeight)
        : name(path.string()), file(path), avi(true), width(pictureWidth), height(pictureHeight) {
        // The container comes first because the streams are created in it, and start() comes last
        // because the header describes the finished streams.
        openContainer();
        openPaletteVideo();
        start(false);  // an .avi has no subtitle stream
    }

    void start(bool subtitles) {
        // The streams must exist before avformat_write_header, which fixes their number and may
        // replace their time bases with the container's own.
        openAudio();
        if (subtitles) openSubtitles();
        AVDictionary* options = nullptr;
        // An ordinary .mp4 is completed by seeking back at the end. When the output cannot be
        // rewritten, the file is made of fragments instead, behind an index that starts empty.
        if (mp4 && !file.canRewrite()) av_dict_set(&options, "movflags", "frag_keyframe+empty_moov", 0);
        const int status = avformat_write_header(format, &options);
        // Freed before the check, which may throw.
        av_dict_free(&options);
        check(status, "cannot start the file");
        packet = av_packet_alloc();
        if (packet == nullptr) fail("out of memory");
    }

    ~Encoder() {
        // The lanes go first, since their callbacks use video, videoStream and format.
        lanes_.reset();
        av_packet_free(&packet);
        av_frame_free(&picture);
        av_frame_free(&sound);
        sws_freeContext(scaler);
        swr_free(&resampler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (io != nullptr) {
            // Freed through io because FFmpeg may have replaced the buffer given to it at the
            // start; avio_context_free does not free it.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        avformat_free_context(format);
    }

    [[noreturn]] void fail(const std::string& what) const { throw std::runtime_error(name + ": " + what); }
    void check(int status, const char* what) const {
        // FFmpeg would report a failed write merely as an I/O error. The writer's own message,
        // kept by Write, says more and already names the file, so it goes out without the prefix
        // that fail() adds.
        if (status < 0 && !writeError.empty()) throw std::runtime_error(writeError);
        if (status < 0) fail(std::string(what) + " (" + AvError(status) + ")");
    }

    // --- the file: FFmpeg writes and seeks through the output writer -------------
    static int Write(void* self, std::uint8_t* bytes, int count) {
        // FFmpeg's C code calls this, and exceptions must not pass through C code. They are turned
        // into error codes here, and check() raises them again on the other side.
        auto& e = *static_cast<Encoder*>(self);
        try {
            std::span<const std::uint8_t> data(bytes, static_cast<std::size_t>(count));
            // A write that starts inside the file may run past its end, so it is split. With
            // position 10, fileSize 30 and 50 bytes, 20 bytes are rewritten and 30 appended, which
            // leaves both at 60.
            if (e.position < e.fileSize) {
                const auto inside = static_cast<std::size_t>(std::min<std::int64_t>(e.fileSize - e.position, count));
                e.file.rewrite(static_cast<std::uint64_t>(e.position), data.first(inside));
                data = data.subspan(inside);
                e.position += static_cast<std::int64_t>(inside);
            }
            if (!data.empty()) {
                e.file.write(data);
                e.position += static_cast<std::int64_t>(data.size());
                e.fileSize = e.position;
            }
        } catch (const xp::OutputError& error) {
            e.writeError = error.what();  // "v.mkv: write error (No space left on device)"
            return AVERROR(EIO);
        } catch (const std::exception&) {
            return AVERROR(ENOMEM);
        }
        return count;
    }
    static std::int64_t Seek(void* self, std::int64_t offset, int whence) {
        auto& e = *static_cast<Encoder*>(self);
        // AVSEEK_FORCE is a hint that may be combined with the other values, so it is masked off
        // first. AVSEEK_SIZE asks for the size and moves nothing.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                return e.fileSize;
            case SEEK_SET:
                break;
            case SEEK_CUR:
                offset += e.position;
                break;
            case SEEK_END:
                offset += e.fileSize;
                break;
            default:
                return AVERROR(EINVAL);
        }
        // The end itself is a valid target, since the next write appends there. Going beyond it is
        // refused: it would leave a gap that Write cannot fill.
        if (offset < 0 || offset > e.fileSize || !e.file.canRewrite()) return AVERROR(EINVAL);
        e.position = offset;
        return offset;
    }

    void openContainer() {
        check(avformat_alloc_output_context2(&format, nullptr,
                                             avi       ? "avi"
                                                 : mp4 ? "mp4"
                                                       : "matroska",
                                             nullptr),
              "no muxer for this kind of file");
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
        // `this` is stored as the callbacks' context, so the Encoder must stay at the same address
        // while io exists. Without rewriting there is no Seek at all, and the muxer has to write
        // straight through.
        io = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &Write, file.canRewrite() ? &Seek : nullptr);
        if (io == nullptr) {
            av_free(buffer);
            fail("out of memory");
        }
        io->seekable = file.canRewrite() ? AVIO_SEEKABLE_NORMAL : 0;
        format->pb = io;
        // The custom I/O flag tells FFmpeg that pb belongs to us, so the destructor frees it
        // separately from format.
        format->flags |= AVFMT_FLAG_BITEXACT | AVFMT_FLAG_CUSTOM_IO;  // the same run gives the same file
    }

    // Creates a codec context and its stream, both still to be configured. The context must go
    // into `video` or `audio`, which the destructor frees; the stream belongs to format.
    AVCodecContext* newCodec(const AVCodec* codec, AVStream*& stream) {
        AVCodecContext* c = avcodec_alloc_context3(codec);
        stream = avformat_new_stream(format, nullptr);
        if (c == nullptr || stream == nullptr) fail("out of memory");
        // Some containers keep the codec's headers once for the whole stream and not in the
        // packets. The encoder has to know this before it is opened.
        if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return c;
    }

    // Used for `video`, which describes the stream, and for the lanes that do the encoding. The
    // two must agree, or the stream's header would not fit the packets.
    static void SetFfv1(AVCodecContext* c, CaptureSize) {
        c->pix_fmt = AV_PIX_FMT_0RGB32;  // the display's 0x00RRGGBB pixels as they are
        c->level = 3;
        c->slices = 16;  // encoded side by side: the output does not depend on the threads
        // Zero lets FFmpeg choose the number of threads; native lanes set it back to 1.
        c->thread_count = 0;
        c->thread_type = FF_THREAD_SLICE;
        c->flags |= AV_CODEC_FLAG_BITEXACT;
    }

    void openVideo(CaptureSize size) {
        const AVCodec* codec = mp4 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_FFV1);
        if (codec == nullptr)
            fail(mp4 ? "this FFmpeg has no libx264 H.264 encoder" : "this FFmpeg has no FFV1 encoder");
        // For Matroska this encoder gets no pictures. It is opened for its stream parameters and
        // time base, and the lanes encode with the same settings.
        video = newCodec(codec, videoStream);
        video->width = width;
        video->height = height;
        video->time_base = kFramePeriod;
        video->framerate = av_inv_q(kFramePeriod);
        // Native: 320 x 200 pixels shown at 4:3, so each pixel is 5:6.
        video->sample_aspect_ratio = size == CaptureSize::Native ? AVRational{5, 6} : AVRational{1, 1};
        if (mp4) {
            video->pix_fmt = AV_PIX_FMT_YUV420P;
            // These tags tell a player how to turn YUV back into RGB. They must match the matrix
            // and range set on the scaler below, or the colours shift.
            video->colorspace = AVCOL_SPC_BT709;
            video->color_primaries = AVCOL_PRI_BT709;
            video->color_trc = AVCOL_TRC_BT709;
            video->color_range = AVCOL_RANGE_MPEG;
            video->gop_size = 140;  // a key frame every two seconds
            av_opt_set(video->priv_data, "preset", "fast", 0);
            // Native pictures are small and mostly sharp edges between
            // colours: a finer quantizer keeps them at about 41 dB PSNR.
            av_opt_set(video->priv_data, "crf", size == CaptureSize::Native ? "14" : "18", 0);
            // Source and target have the same size, so this converts colours and does not scale
            // the picture.
            scaler = sws_getContext(width, height, AV_PIX_FMT_0RGB32, width, height, AV_PIX_FMT_YUV420P, SWS_POINT,
                                    nullptr, nullptr, nullptr);
            if (scaler == nullptr) fail("no colour conversion to YUV 4:2:0");
            const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
            // Full range in (1), limited range out (0), as the color_range tag promises. The last
            // three values are neutral brightness, contrast and saturation, where 1 << 16 stands
            // for 1.0.
            sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        } else {
            SetFfv1(video, size);
        }
        check(avcodec_open2(video, codec, nullptr), "cannot start the video encoder");
        if (!mp4) {
            // Groups of pictures side by side, each lane with slice threads at
            // display size; small native pictures gain nothing from slice threads.
            const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
            // With 8 cores a native capture gets 7 lanes and a display-size one gets 2; with a
            // single core both get 1, as the clamp keeps the count from reaching 0.
            const int lanes = size == CaptureSize::Native ? std::clamp(cores - 1, 1, 8) : std::clamp(cores / 4, 1, 2);
            // The first callback makes an opened encoder for a lane, the second puts a finished
            // packet into the file. The first refers to openVideo's locals codec and size, so it
            // may run only until openVideo returns; the second holds just `this`.
            lanes_ = std::make_unique<Ffv1Lanes>(
                lanes,
                [&] {
                    AVCodecContext* lane = avcodec_alloc_context3(codec);
                    if (lane == nullptr) fail("out of memory");
                    lane->width = width;
                    lane->height = height;
                    lane->time_base = video->time_base;
                    lane->framerate = video->framerate;
                    lane->sample_aspect_ratio = video->sample_aspect_ratio;
                    // Carries over the global header flag that newCodec may have set, so the lanes
                    // treat codec headers as `video` does.
                    lane->flags = video->flags;
                    SetFfv1(lane, size);
                    if (size == CaptureSize::Native) lane->thread_count = 1;
                    const int status = avcodec_open2(lane, codec, nullptr);
                    if (status < 0) {
                        // Nothing else refers to this context yet, so it is freed here before
                        // check() throws.
                        avcodec_free_context(&lane);
                        check(status, "cannot start the video encoder");
                    }
                    return lane;
                },
                [this](AVPacket* coded) {
                    av_packet_rescale_ts(coded, video->time_base, videoStream->time_base);
                    coded->stream_index = videoStream->index;
                    check(av_interleaved_write_frame(format, coded), "write error");
                });
        }
        finishVideoStream();
    }

    // The stream's parameters from the opened encoder, and the picture it is given.
    void finishVideoStream() {
        // Must follow avcodec_open2, which fills in the codec's header data that is copied here.
        check(avcodec_parameters_from_context(videoStream->codecpar, video), "video parameters");
        // This is a request: the muxer may settle on another time base when the header is written.
        // That is why packets are rescaled to the stream's value just before they are written.
        videoStream->time_base = kFramePeriod;
        videoStream->avg_frame_rate = video->framerate;
        videoStream->r_frame_rate = video->framerate;
        videoStream->sample_aspect_ratio = video->sample_aspect_ratio;

        picture = av_frame_alloc();
        if (picture == nullptr) fail("out of memory");
        picture->format = video->pix_fmt;
        picture->width = width;
        picture->height = height;
        // FFmpeg picks the row alignment, so a row in memory may be longer than the picture is
        // wide. The copies below therefore go row by row using linesize.
        check(av_frame_get_buffer(picture, 0), "cannot allocate a frame");
    }

    // ZMBV: the palette indexes as they are, blocks that did not change
    // cost next to nothing, a palette change only its difference.
    void openPaletteVideo() {
        // The codec is fixed for this path, and the later steps match openVideo: configure, open,
        // then copy the parameters to the stream.
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ZMBV);
        if (codec == nullptr) fail("this FFmpeg has no ZMBV encoder");
        video = newCodec(codec, videoStream);
        video->width = width;
        video->height = height;
        video->time_base = kFramePeriod;
        video->framerate = av_inv_q(kFramePeriod);
        video->sample_aspect_ratio = DisplayAspect(width, height);
        video->pix_fmt = AV_PIX_FMT_PAL8;
        video->gop_size = 300;  // a key frame every 4.3 s, as DOSBox's captures have
        // zlib's level 6 and a block search of 2 pixels: 6 times as fast as
        // the encoder's defaults (9 and 8) for 0.6 % more bytes.
        video->compression_level = 6;
        video->me_range = 2;
        video->flags |= AV_CODEC_FLAG_BITEXACT;
        check(avcodec_open2(video, codec, nullptr), "cannot start the video encoder");
        finishVideoStream();
    }

    void addPicture(const PalettePicture& p) {
        // The size is fixed when the file is opened, so a change of video mode needs a new
        // encoder. More than 256 colours would run past the palette.
        if (p.width != width || p.height != height || p.indexes.size() != static_cast<std::size_t>(width) * height ||
            p.colours.size() > 256) {
            fail("picture of the wrong size");
        }
        // The encoder may still hold a reference to the last picture's buffer. This gives us one
        // of our own before it is overwritten.
        check(av_frame_make_writable(picture), "cannot write a frame");
        for (int y = 0; y < height; ++y) {
            std::copy_n(p.indexes.data() + static_cast<std::size_t>(y) * width, width,
                        picture->data[0] + static_cast<std::ptrdiff_t>(y) * picture->linesize[0]);
        }
        auto* palette = reinterpret_cast<std::uint32_t*>(picture->data[1]);
        // Entries beyond the given colours become opaque black, so none are left from the picture
        // before. Each colour given also gets its alpha byte set to FFh.
        std::fill_n(palette, 256, 0xFF000000u);
        for (std::size_t i = 0; i < p.colours.size(); ++i) palette[i] = 0xFF000000u | p.colours[i];
        picture->pts = framesWritten++;
        send(video, videoStream, picture);
    }

    void openAudio() {
        const AVCodecID id = avi ? AV_CODEC_ID_PCM_S16LE : mp4 ? AV_CODEC_ID_AAC : AV_CODEC_ID_FLAC;
        const AVCodec* codec = avcodec_find_encoder(id);
        if (codec == nullptr) fail(std::string("this FFmpeg has no ") + avcodec_get_name(id) + " encoder");
        audio = newCodec(codec, audioStream);
        // One channel, for all three codecs.
        av_channel_layout_default(&audio->ch_layout, 1);
        audio->sample_rate = mp4 ? kAacRate : pc::Mixer::kSampleRate;
        audio->sample_fmt = mp4 ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
        // Timestamps count samples, which is what samplesWritten holds.
        audio->time_base = AVRational{1, audio->sample_rate};
        if (mp4) audio->bit_rate = 160'000;
        audio->flags |= AV_CODEC_FLAG_BITEXACT;
        check(avcodec_open2(audio, codec, nullptr), "cannot start the audio encoder");
        check(avcodec_parameters_from_context(audioStream->codecpar, audio), "audio parameters");
        audioStream->time_base = audio->time_base;
        if (mp4) {
            AVChannelLayout mono{};
            av_channel_layout_default(&mono, 1);
            // The resampler makes packed floats while the encoder wants planar ones. With a single
            // channel the two layouts are the same, so encodeWaiting can copy them straight into
            // data[0].
            check(swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLT, kAacRate, &mono, AV_SAMPLE_FMT_S16,
                                      pc::Mixer::kSampleRate, 0, nullptr),
                  "no resampler");
            check(swr_init(resampler), "cannot start the resampler");
        }
        sound = av_frame_alloc();
        if (sound == nullptr) fail("out of memory");
    }

    // --- encoding -------------------------------------------------------------------
    void send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        check(avcodec_send_frame(codec, frame), "encoder refused a frame");
        for (;;) {
            const int status = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input, EOF that it is drained. Emptying it each
            // time makes room for the next frame.
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return;
            check(status, "encoder failed");
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(av_interleaved_write_frame(format, packet), "write error");
        }
    }

    // Takes 0x00RRGGBB pixels, row after row without gaps. It is not for an .avi, which has
    // neither lanes nor a scaler and takes addPicture instead.
    void addFrame(std::span<const std::uint32_t> pixels) {
        if (pixels.size() != static_cast<std::size_t>(width) * height) fail("frame of the wrong size");
        if (lanes_) {
            lanes_->add([&](AVFrame& frame) {
                for (int y = 0; y < height; ++y) {
                    std::copy_n(
                        reinterpret_cast<const std::uint8_t*>(pixels.data() + static_cast<std::size_t>(y) * width),
                        static_cast<std::size_t>(width) * 4,
                        frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0]);
                }
            });
            // Just a count on this path; the scaler path below uses it as the timestamp as well.
            ++framesWritten;
            return;
        }
        check(av_frame_make_writable(picture), "cannot write a frame");
        const std::uint8_t* source[1] = {reinterpret_cast<const std::uint8_t*>(pixels.data())};
        const int stride[1] = {width * 4};
        sws_scale(scaler, source, stride, 0, height, picture->data, picture->linesize);
        picture->pts = framesWritten++;
        send(video, videoStream, picture);
    }

    // Whole encoder frames of what is waiting; with `last`, the rest too.
    void encodeWaiting(bool last) {
        // A PCM encoder sets no frame size and takes what it is given, so 4096 samples are used
        // then.
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 4096;
        std::size_t waiting = mp4 ? resampled.size() : pcm.size();
        std::size_t done = 0;
        // Whether the codec accepts a short final frame. If not, the final one is filled up with
        // silence.
        const bool smallLast =
            (audio->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
        // With frames of 1024 and 2500 samples waiting, two frames go out and 452 samples stay for
        // the next call. With `last` they go out too, as a frame of 452 or, for a codec that needs
        // full frames, of 1024 with 572 zeros.
        while (waiting - done >= static_cast<std::size_t>(frameSize) || (last && waiting > done)) {
            int count = static_cast<int>(std::min<std::size_t>(waiting - done, static_cast<std::size_t>(frameSize)));
            const int allocated = count < frameSize && !smallLast ? frameSize : count;
            // The encoder may still refer to the previous buffer, so a new one is allocated each
            // time. Unref also clears the frame's fields, hence they are all set again.
            av_frame_unref(sound);
            sound->nb_samples = allocated;
            sound->format = audio->sample_fmt;
            sound->sample_rate = audio->sample_rate;
            check(av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout), "channel layout");
            check(av_frame_get_buffer(sound, 0), "cannot allocate audio");
            if (mp4) {
                auto* out = reinterpret_cast<float*>(sound->data[0]);
                std::copy_n(resampled.begin() + static_cast<std::ptrdiff_t>(done), count, out);
                std::fill(out + count, out + allocated, 0.0f);
            } else {
                auto* out = reinterpret_cast<std::int16_t*>(sound->data[0]);
                std::copy_n(pcm.begin() + static_cast<std::ptrdiff_t>(done), count, out);
                std::fill(out + count, out + allocated, std::int16_t{0});
            }
            sound->pts = samplesWritten;
            samplesWritten += allocated;
            done += static_cast<std::size_t>(count);
            send(audio, audioStream, sound);
        }
        if (mp4) {
            // The samples that went out are removed once, after the loop, so the rest is not
            // shifted for each frame.
            resampled.erase(resampled.begin(), resampled.begin() + static_cast<std::ptrdiff_t>(done));
        } else {
            pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(done));
        }
    }

    void resample(const std::int16_t* samples, int count) {
        // An upper bound that includes samples held inside the resampler. The buffer grows by that
        // much and is cut back to what was really made.
        const int room = swr_get_out_samples(resampler, count);
        if (room <= 0) return;
        const std::size_t before = resampled.size();
        resampled.resize(before + static_cast<std::size_t>(room));
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(resampled.data() + before)};
        const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(samples)};
        // A count of 0 passes null input, which makes the resampler give up the samples it still
        // holds; finish() uses this for the tail.
        const int made = swr_convert(resampler, out, room, count > 0 ? in : nullptr, count);
        check(made, "resampling failed");
        resampled.resize(before + static_cast<std::size_t>(made));
    }

    // A text stream of ready packets: SubRip text in Matroska, 3GPP timed
    // text (mov_text) in MP4, whose sample description is the default one.
    void openSubtitles() {
        subtitleStream = avformat_new_stream(format, nullptr);
        if (subtitleStream == nullptr) fail("out of memory");
        // No encoder supplies these parameters, so they are filled in by hand.
        AVCodecParameters* par = subtitleStream->codecpar;
        par->codec_type = AVMEDIA_TYPE_SUBTITLE;
        par->codec_id = mp4 ? AV_CODEC_ID_MOV_TEXT : AV_CODEC_ID_SUBRIP;
        subtitleStream->time_base = AVRational{1, 1000};
        if (mp4) {
            static constexpr std::uint8_t kSampleEntry[] = {
                0,    0,    0,    0,                               // display flags
                0x01, 0xFF,                                        // centred, at the bottom
                0,    0,    0,    0,                               // background: transparent
                0,    0,    0,    0,    0,   0,   0,   0,          // text box: the track's
                0,    0,    0,    0,    0,   1,                    // style of characters 0-0, font 1
                0,    0x12,                                        // plain, 18 pixels
                0xFF, 0xFF, 0xFF, 0xFF,                            // white
                0,    0,    0,    0x12, 'f', 't', 'a', 'b', 0, 1,  // font table: one font,
                0,    1,    5,    'S',  'e', 'r', 'i', 'f',        // 1, "Serif"
            };
            // Allocated by FFmpeg's allocator because the stream frees it along with its
            // parameters. The zeroed padding is required: FFmpeg's readers may look past the end.
            par->extradata = static_cast<std::uint8_t*>(av_mallocz(sizeof kSampleEntry + AV_INPUT_BUFFER_PADDING_SIZE));
            if (par->extradata == nullptr) fail("out of memory");
            std::copy(std::begin(kSampleEntry), std::end(kSampleEntry), par->extradata);
            par->extradata_size = sizeof kSampleEntry;
        }
    }

    void addSubtitles(std::span<const SubtitleCue> cues) {
        // Cues are dropped quietly when the file was opened without subtitles, so the caller need
        // not check.
        if (subtitleStream == nullptr) return;
        for (const SubtitleCue& cue : cues) {
            // A cue that would show for no time or less is left out, so a duration written is
            // positive before rescaling.
            if (cue.endMs <= cue.startMs) continue;
            std::string data = cue.text;
            if (mp4) {  // a 16-bit big-endian length, then the text
                // The length field cannot count beyond 65,535, so longer text is cut there. A text
                // of 300 bytes gets the prefix 01h 2Ch.
                const std::size_t size = std::min<std::size_t>(data.size(), 0xFFFF);
                data = std::string{static_cast<char>(size >> 8), static_cast<char>(size & 0xFF)} + data.substr(0, size);
            }
            check(av_new_packet(packet, static_cast<int>(data.size())), "out of memory");
            std::copy(data.begin(), data.end(), packet->data);
            packet->stream_index = subtitleStream->index;
            // Cue times are in milliseconds, but the muxer may have changed the stream's time
            // base, so they are rescaled like other packets.
            packet->pts = packet->dts = av_rescale_q(cue.startMs, AVRational{1, 1000}, subtitleStream->time_base);
            packet->duration = av_rescale_q(cue.endMs - cue.startMs, AVRational{1, 1000}, subtitleStream->time_base);
            // A cue does not depend on an earlier one, so a player can start at it.
            packet->flags |= AV_PKT_FLAG_KEY;
            check(av_interleaved_write_frame(format, packet), "write error");
        }
    }

    void addAudio(std::span<const std::int16_t> samples) {
        if (mp4) {
            resample(samples.data(), static_cast<int>(samples.size()));
        } else {
            pcm.insert(pcm.end(), samples.begin(), samples.end());
        }
        // Sends the full frames now and keeps the remainder waiting, so the buffers do not grow
        // with the length of the capture.
        encodeWaiting(false);
    }

    void finish() {
        if (finished) fail("finished twice");
        // Set before the work starts, so a finish() that failed halfway cannot be tried again.
        finished = true;
        // The order matters from here on: the resampler's tail joins the waiting sound, that goes
        // to the encoder, and the encoders are drained before the trailer closes the file.
        if (mp4) resample(nullptr, 0);
        encodeWaiting(true);
        // The lanes deliver their remaining packets before the trailer. `video` is drained below
        // as well, which yields nothing when the lanes did the encoding.
        if (lanes_) lanes_->finish();
        send(audio, audioStream, nullptr);
        send(video, videoStream, nullptr);
        check(av_write_trailer(format), "cannot finish the file");
        // Pushes the last buffered bytes through Write. A failure there shows up in io->error and
        // not in a return value, so it is checked before the commit.
        avio_flush(io);
        if (io->error < 0) check(io->error, "write error");
        try {
            // Reached only when everything before it succeeded. An exception is passed on as
            // std::runtime_error, the type that fail() and check() throw.
            file.commit();
        } catch (const std::exception& e) {
            throw std::runtime_error(e.what());
        }
    }
};

// Presents an Encoder through the VideoEncoder interface by forwarding the calls. The constructor
// used decides the kind of file: path and capture size for .mp4 or Matroska, a plain width and
// height for .avi.
class FfmpegEncoder final : public VideoEncoder {
public:
    FfmpegEncoder(const std::filesystem::path& path, CaptureSize size, bool subtitles)
        : encoder_(path, size, subtitles) {}
    FfmpegEncoder(const std::filesystem::path& path, int width, int height) : encoder_(path, width, height) {}
    int width() const override { return encoder_.width; }
    int height() const override { return encoder_.height; }
    std::uint64_t frames() const override { return static_cast<std::uint64_t>(encoder_.framesWritten); }
    // Tells the caller which of the two picture calls fits this file: addPicture when true,
    // addFrame when false.
    bool takesPalettePictures() const override { return encoder_.avi; }
    void addFrame(std::span<const std::uint32_t> pixels) override { encoder_.addFrame(pixels); }
    void addPicture(const PalettePicture& picture) override { encoder_.addPicture(picture); }
    void addAudio(std::span<const std::int16_t> samples) override { encoder_.addAudio(samples); }
    void finish() override { encoder_.finish(); }
    void addSubtitles(std::span<const SubtitleCue> cues) override { encoder_.addSubtitles(cues); }

private:
    Encoder encoder_;
};

}  // namespace
}  // namespace host

// The caller owns the encoder returned.
extern "C" host::VideoEncoder* xp_open_video_encoder(const std::filesystem::path& path, host::CaptureSize size) {
    av_log_set_level(AV_LOG_ERROR);  // the encoders' chatter is not the run's; their errors are
    // Creating the output file may throw xp::OutputError, which is turned into std::runtime_error
    // with the same message. Errors from fail() already have that type and pass through unchanged.
    try {
        return new host::FfmpegEncoder(path, size, false);
    } catch (const xp::OutputError& e) {
        throw std::runtime_error(e.what());
    }
}

extern "C" host::VideoEncoder* xp_open_video_encoder_with_subtitles(const std::filesystem::path& path,
                                                                    host::CaptureSize size) {
    // The log level is global to FFmpeg in this process, so each entry point sets it and does not
    // rely on another having run.
    av_log_set_level(AV_LOG_ERROR);
    try {
        return new host::FfmpegEncoder(path, size, true);
    } catch (const xp::OutputError& e) {
        throw std::runtime_error(e.what());
    }
}

// The file is an .avi whatever its extension. Width and height are fixed here for the whole file,
// and the caller owns the encoder returned.
extern "C" host::VideoEncoder* xp_open_palette_encoder(const std::filesystem::path& path, int width, int height) {
    av_log_set_level(AV_LOG_ERROR);
    try {
        return new host::FfmpegEncoder(path, width, height);
    } catch (const xp::OutputError& e) {
        throw std::runtime_error(e.what());
    }
}
