// Decoding real files written by libsndfile, from disk and from memory, and the ways it fails.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/sound/AudioClip.h"
#include "platform/sound/AudioWriter.h"
#include "sound/TestAudio.h"

namespace {

using testaudio::TempDir;

// Encodes generated tones and songs, opens them as clips and checks the samples that come out. A
// whole decode is the yardstick: it is compared with a plain libsndfile read, and clips that
// decode while playing or stream are then compared with it. A clip's samples field counts frames,
// whereas data holds interleaved values, so positions are multiplied by the channel count before
// they index data. Broken, cut and oversized inputs go through the same entry points to show which
// are refused with a message and which yield the part that is good.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The stream buffer iterators copy raw bytes without skipping whitespace. A file that cannot be
  // opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One row of the format table. The name doubles as the file extension and as the suffix of the
// test's name; lossless decides whether samples must match exactly or just in length and loudness.
struct FormatCase {
  const char* name;
  vt::AudioFileFormat format;
  int frequency;
  bool lossless;
};

class DecodeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeFormat, FileAndMemoryGiveTheSameClip) {
  const FormatCase& fc = GetParam();
  // Which encoders exist depends on how libsndfile was built, so a format it cannot write is
  // skipped, not failed.
  if (!vt::AudioWriter::CanWrite(fc.format))
    GTEST_SKIP() << "this libsndfile cannot write " << fc.name;
  TempDir dir;
  auto source = testaudio::Tone(0.75, fc.frequency, 2);
  std::string path = dir.File(std::string("tone.") + fc.name);
  std::string error;
  ASSERT_TRUE(vt::AudioWriter::WriteFile(path, *source, fc.format, &error)) << error;

  auto clip = vt::AudioClip::LoadFile(path, &error);
  ASSERT_TRUE(clip) << error;
  // The name is the file name without folder or extension: tone.wav becomes tone.
  EXPECT_EQ(clip->name, "tone");
  EXPECT_EQ(clip->frequency, fc.frequency);
  EXPECT_EQ(clip->channels, 2);
  // At 44100 Hz a lossless 0.75 s tone has 33075 frames, and with two channels data holds 66150
  // values.
  EXPECT_EQ(clip->data.size(), static_cast<size_t>(clip->samples) * 2);
  EXPECT_NEAR(clip->length, static_cast<double>(clip->samples) / fc.frequency, 1e-6);
  if (fc.lossless) {
    EXPECT_EQ(clip->samples, source->samples);
    EXPECT_EQ(clip->data, source->data);
  } else {
    EXPECT_NEAR(clip->length, 0.75, 0.06);  // lossy codecs may pad a frame
    // A lossy codec changes individual samples, so loudness is compared instead.
    EXPECT_NEAR(testaudio::Rms(*clip), testaudio::Rms(*source), 0.03);
  }

  std::vector<uint8_t> bytes = ReadBytes(path);
  // Bytes in memory have no path to take a name from, so the caller supplies it.
  auto fromMemory = vt::AudioClip::LoadMemory(bytes.data(), bytes.size(), "song_1", &error);
  ASSERT_TRUE(fromMemory) << error;
  EXPECT_EQ(fromMemory->name, "song_1");
  EXPECT_EQ(fromMemory->samples, clip->samples);
  // Exact even for lossy formats, because both clips decode the same bytes.
  EXPECT_EQ(fromMemory->data, clip->data);
}

// The last argument names the cases by format instead of by index. googletest accepts just
// letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeFormat,
    ::testing::Values(FormatCase{"wav", vt::AudioFileFormat::Wav, 44100, true},
                      FormatCase{"flac", vt::AudioFileFormat::Flac, 22050, true},
                      FormatCase{"ogg", vt::AudioFileFormat::OggVorbis, 44100, false},
                      FormatCase{"opus", vt::AudioFileFormat::OggOpus, 48000, false},
                      FormatCase{"mp3", vt::AudioFileFormat::Mp3, 44100, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Long files are decoded in segments on several threads; the result must be the very samples a
// straight read gives, with no seam at the segment borders.
TEST(AudioClip, LongSongsDecodeExactlyAsAStraightRead) {
  vt::AudioDecodeLimits split;
  split.maxThreads = 3;  // 16 s: three segments whatever the machine
  vt::AudioDecodeLimits straightThrough;
  straightThrough.maxThreads = 1;
  for (auto [format, rate] : {std::pair{vt::AudioFileFormat::OggVorbis, 22050},
                              std::pair{vt::AudioFileFormat::OggOpus, 48000},
                              std::pair{vt::AudioFileFormat::Flac, 22050}}) {
    auto song = testaudio::Song(16.0, rate);
    std::vector<uint8_t> bytes = vt::AudioWriter::WriteMemory(*song, format);
    ASSERT_FALSE(bytes.empty());
    TempDir dir;
    // The file has no extension, so the loader must recognise the format from its content.
    std::string path = dir.File("long");
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_TRUE(sf);
    // Lossy decoding can overshoot full scale. With clipping on, libsndfile holds such values at
    // the 16 bit limits instead of letting them wrap, and the clips have to do the same to match.
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Leaves room for 2048 frames beyond the header's count, 4096 values in stereo, and asks for
    // them below. Audio running past the announced length would then show up in got.
    std::vector<int16_t> straight(static_cast<size_t>(info.frames * info.channels) + 4096);
    sf_count_t got = sf_readf_short(sf, straight.data(), info.frames + 2048);
    sf_close(sf);
    // Trimmed to the frames really delivered, so the comparisons cover length as well as content.
    straight.resize(static_cast<size_t>(got * info.channels));

    std::string error;
    auto fromMemory =
        vt::AudioClip::LoadMemory(bytes.data(), bytes.size(), "song_4", &error, split);
    ASSERT_TRUE(fromMemory) << error;
    EXPECT_EQ(fromMemory->samples, got) << static_cast<int>(format);
    EXPECT_TRUE(fromMemory->data == straight) << static_cast<int>(format);
    auto fromFile = vt::AudioClip::LoadFile(path, &error, split);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_TRUE(fromFile->data == straight) << static_cast<int>(format);
    auto oneThread =
        vt::AudioClip::LoadMemory(bytes.data(), bytes.size(), "song_4", &error, straightThrough);
    ASSERT_TRUE(oneThread) << error;
    EXPECT_TRUE(oneThread->data == straight) << static_cast<int>(format);
    // FLAC loses nothing, so here the decode must also equal the samples that went into the
    // encoder.
    if (format == vt::AudioFileFormat::Flac) {
      EXPECT_TRUE(fromMemory->data == song->data);
    }
  }
}

TEST(AudioClip, MoreThanTwoChannelsAreMixedToStereo) {
  TempDir dir;
  std::string path = dir.File("quad.wav");
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 4;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(sf);
  // Left only in channel 0, right only in channel 1, nothing in the rest.
  std::vector<int16_t> frames(800 * 4, 0);
  // The writef call counts frames of four values, so 800 frames fill the whole vector. Closing the
  // file finishes its header before the loader opens it.
  for (size_t f = 0; f < 800; ++f) {
    frames[f * 4 + 0] = 12000;
    frames[f * 4 + 1] = -12000;
  }
  sf_writef_short(sf, frames.data(), 800);
  sf_close(sf);

  std::string error;
  auto clip = vt::AudioClip::LoadFile(path, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->samples, 800);
  // The mixing gains are left open: the test asks that left stays positive, right stays negative
  // and both sides are scaled alike.
  EXPECT_GT(clip->data[0], 0);
  EXPECT_LT(clip->data[1], 0);
  EXPECT_EQ(clip->data[0], -clip->data[1]);
  // Asked to stream, such a file is decoded whole: the mix-down needs every channel at once.
  auto streamed = vt::AudioClip::StreamFile(path, &error);
  ASSERT_TRUE(streamed) << error;
  EXPECT_FALSE(streamed->streamed());
  // Because nothing is streamed here, data is filled and can be compared directly.
  EXPECT_EQ(streamed->data, clip->data);
}

TEST(AudioClip, BrokenInputGivesAnErrorNotAClip) {
  TempDir dir;
  auto tone = testaudio::Tone(0.5, 44100, 2);
  std::vector<uint8_t> wav = vt::AudioWriter::WriteMemory(*tone, vt::AudioFileFormat::Wav);
  std::vector<uint8_t> ogg = vt::AudioWriter::WriteMemory(*tone, vt::AudioFileFormat::OggVorbis);
  ASSERT_FALSE(wav.empty());
  ASSERT_FALSE(ogg.empty());
  std::vector<uint8_t> noise(4096);
  // A fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 rng(3);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  std::string text = "{\"nodes\": []}";

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // A plain WAV header takes 44 bytes, so 20 end inside it. Vorbis needs three header packets
  // before any audio, and 60 bytes cannot hold them. The empty case passes size 0 with a pointer
  // that may be null.
  std::vector<Case> cases = {
      {"random bytes", noise},
      {"chart text", std::vector<uint8_t>(text.begin(), text.end())},
      {"wav header only", std::vector<uint8_t>(wav.begin(), wav.begin() + 20)},
      {"ogg first page only", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60)},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto clip = vt::AudioClip::LoadMemory(c.bytes.data(), c.bytes.size(), "song_2", &error);
    EXPECT_FALSE(clip) << c.what;
    // The message must name the clip, since the caller may be loading several.
    EXPECT_NE(error.find("song_2"), std::string::npos) << c.what << ": " << error;
  }

  std::string error;
  EXPECT_FALSE(vt::AudioClip::LoadFile(dir.File("missing.ogg"), &error));
  EXPECT_NE(error.find("missing.ogg"), std::string::npos) << error;
}

TEST(AudioClip, DecodeLimitRefusesOversizedAudio) {
  auto tone = testaudio::Tone(1.0, 44100, 2);
  std::vector<uint8_t> ogg = vt::AudioWriter::WriteMemory(*tone, vt::AudioFileFormat::OggVorbis);
  vt::AudioDecodeLimits limits;
  // The limit counts values over both channels: one second of stereo at 44100 Hz is 88200 values,
  // twice what is allowed here.
  limits.maxSamples = 44100;  // half a second of stereo
  std::string error;
  EXPECT_FALSE(vt::AudioClip::LoadMemory(ogg.data(), ogg.size(), "song_9", &error, limits));
  EXPECT_NE(error.find("more than"), std::string::npos) << error;
  // The audio itself needs 88200 values; the extra 4096 leave room should the codec pad the end.
  limits.maxSamples = 2 * 44100 + 4096;
  EXPECT_TRUE(vt::AudioClip::LoadMemory(ogg.data(), ogg.size(), "song_9", &error, limits)) << error;
}

TEST(AudioClip, FromSamplesChecksTheLayout) {
  EXPECT_TRUE(vt::AudioClip::FromSamples("a", 44100, 2, std::vector<int16_t>(10)));
  // Eleven values do not divide into stereo frames. The next call has 12 values, which do divide
  // by 6, so there it is the channel count itself that is refused.
  EXPECT_FALSE(vt::AudioClip::FromSamples("odd", 44100, 2, std::vector<int16_t>(11)));
  EXPECT_FALSE(vt::AudioClip::FromSamples("six", 44100, 6, std::vector<int16_t>(12)));
  // Length is frames divided by frequency, so a frequency of zero has no meaning.
  EXPECT_FALSE(vt::AudioClip::FromSamples("rate", 0, 1, std::vector<int16_t>(12)));
  auto clip = vt::AudioClip::FromSamples("b", 1000, 1, std::vector<int16_t>(2500));
  ASSERT_TRUE(clip);
  // 2500 mono frames at 1000 Hz last 2.5 seconds.
  EXPECT_FLOAT_EQ(clip->length, 2.5f);
}

}  // namespace

namespace {

// A long song encoded once per format for the decode-while-playing cases.
std::vector<uint8_t> Encoded(vt::AudioFileFormat format, int rate, double seconds = 40.0) {
  auto song = testaudio::Song(seconds, rate);
  return vt::AudioWriter::WriteMemory(*song, format);
}

}  // namespace

TEST(AudioClip, DecodingWhilePlayingNeverExposesUndecodedFrames) {
  vt::AudioDecodeLimits limits;
  limits.maxThreads = 3;
  for (auto [format, rate] : {std::pair{vt::AudioFileFormat::OggVorbis, 22050},
                              std::pair{vt::AudioFileFormat::OggOpus, 48000},
                              std::pair{vt::AudioFileFormat::Flac, 22050}}) {
    std::vector<uint8_t> bytes = Encoded(format, rate);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    // Decoded completely beforehand, to give the final samples that the growing clip is measured
    // against.
    auto whole = vt::AudioClip::LoadMemory(bytes.data(), bytes.size(), "song_5", &error, limits);
    ASSERT_TRUE(whole) << error;
    auto clip = vt::AudioClip::LoadMemoryWhilePlaying(bytes, "song_5", &error, limits);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples, whole->samples);
    EXPECT_EQ(clip->frequency, whole->frequency);
    EXPECT_EQ(clip->channels, whole->channels);
    // The buffer has its full size from the start; progress, not the vector's size, tells how much
    // of it may be read.
    ASSERT_EQ(clip->data.size(), whole->data.size());
    // Every prefix reported as decoded already holds the final samples: a voice reading up to
    // `ready` never sees the zeros the rest of the buffer starts with.
    int64_t last = 0;
    for (int polls = 0; polls < 100000; ++polls) {
      // One snapshot per pass, so ready, end and decoding are judged together while the workers go
      // on.
      vt::AudioClip::Progress p = clip->progress();
      ASSERT_GE(p.ready, last);
      ASSERT_LE(p.ready, p.end);
      ASSERT_GT(p.ready, 0);  // the first segment is there on return
      size_t n = static_cast<size_t>(p.ready * clip->channels);
      // Compares just the stretch added since the previous poll, from last up to ready; what lies
      // before it was checked in earlier passes.
      ASSERT_TRUE(
          std::equal(clip->data.begin() + static_cast<std::ptrdiff_t>(last * clip->channels),
                     clip->data.begin() + static_cast<std::ptrdiff_t>(n),
                     whole->data.begin() + static_cast<std::ptrdiff_t>(last * clip->channels)))
          << static_cast<int>(format) << " at frame " << last;
      last = p.ready;
      // Tested after the comparison, so the final stretch is checked too. If the polls run out
      // first, WaitDecoded and the full comparison below cover the rest.
      if (!p.decoding) break;
    }
    EXPECT_TRUE(clip->WaitDecoded());
    vt::AudioClip::Progress done = clip->progress();
    EXPECT_FALSE(done.decoding);
    EXPECT_EQ(done.ready, clip->samples);
    EXPECT_EQ(done.end, clip->samples);
    EXPECT_TRUE(clip->data == whole->data) << static_cast<int>(format);
  }
}

TEST(AudioClip, DecodeErrorWhilePlayingEndsTheClipWhereTheAudioEnds) {
  vt::AudioDecodeLimits limits;
  limits.maxThreads = 3;
  std::vector<uint8_t> bytes = Encoded(vt::AudioFileFormat::Flac, 22050);
  std::string error;
  auto whole = vt::AudioClip::LoadMemory(bytes.data(), bytes.size(), "song_6", &error, limits);
  ASSERT_TRUE(whole) << error;
  // Cut off after 60 %: the header still promises the whole song.
  std::vector<uint8_t> cut(bytes.begin(),
                           bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 6 / 10));
  // Opening succeeds although the data is cut, since the header and the start of the song are
  // intact.
  auto clip = vt::AudioClip::LoadMemoryWhilePlaying(cut, "song_6", &error, limits);
  ASSERT_TRUE(clip) << error;
  // The length still comes from the header; the shortfall appears in the progress values.
  EXPECT_EQ(clip->samples, whole->samples);
  // A false return is how the waiting caller learns that decoding broke off.
  EXPECT_FALSE(clip->WaitDecoded());
  vt::AudioClip::Progress p = clip->progress();
  EXPECT_FALSE(p.decoding);
  // The end is drawn back to the last good frame, so a reader that has reached ready knows that
  // nothing more will come.
  EXPECT_EQ(p.ready, p.end);
  // The cut is by bytes and compression varies along the song, so the stopping point is bounded
  // loosely: beyond a quarter but short of the full length.
  EXPECT_GT(p.end, clip->samples / 4);
  EXPECT_LT(p.end, clip->samples);
  size_t n = static_cast<size_t>(p.ready * clip->channels);
  EXPECT_TRUE(std::equal(clip->data.begin(), clip->data.begin() + static_cast<std::ptrdiff_t>(n),
                         whole->data.begin()));
  // A clip dropped while it is still decoding stops its workers without a fault.
  for (int i = 0; i < 3; ++i) {
    auto dropped = vt::AudioClip::LoadMemoryWhilePlaying(bytes, "song_6", &error, limits);
    ASSERT_TRUE(dropped) << error;
  }
}

// A streamed clip keeps only the encoded bytes; whatever order it is read in (straight through
// in a voice's chunks, or after seeks back and forth) it gives the samples of a whole decode.
TEST(AudioClip, AStreamedClipReadsWhatTheWholeDecodeHolds) {
  TempDir dir;
  for (auto [format, rate] : {std::pair{vt::AudioFileFormat::OggVorbis, 44100},
                              std::pair{vt::AudioFileFormat::OggOpus, 48000},
                              std::pair{vt::AudioFileFormat::Flac, 22050}}) {
    std::vector<uint8_t> bytes = Encoded(format, rate, 12.0);
    ASSERT_FALSE(bytes.empty());
    const std::string label = std::to_string(static_cast<int>(format));
    std::string error;
    auto whole = vt::AudioClip::LoadMemory(bytes.data(), bytes.size(), "song_3", &error);
    ASSERT_TRUE(whole) << error;
    auto clip = vt::AudioClip::StreamMemory(bytes, "song_3", &error);
    ASSERT_TRUE(clip) << error;
    ASSERT_TRUE(clip->streamed()) << label;
    EXPECT_TRUE(clip->data.empty());
    EXPECT_EQ(clip->memoryBytes(), bytes.size());
    EXPECT_EQ(clip->samples, whole->samples) << label;
    EXPECT_EQ(clip->channels, whole->channels);
    EXPECT_EQ(clip->frequency, whole->frequency);
    // A streamed clip reports itself as finished with its full length available, so a reader has
    // no decoding to wait for.
    EXPECT_FALSE(clip->progress().decoding);
    EXPECT_EQ(clip->progress().end, clip->samples);

    const int64_t ch = clip->channels;
    std::vector<int16_t> got(static_cast<size_t>(clip->samples * ch));
    // 8191 is one less than a power of two, so the chunk borders keep shifting against codec
    // blocks of such sizes. The position moves on by what Read returned, and the assertion inside
    // stops the loop if that is ever zero.
    for (int64_t at = 0; at < clip->samples;) {
      int64_t n = clip->Read(at, got.data() + at * ch, 8191);
      ASSERT_GT(n, 0) << label << " at " << at;
      at += n;
    }
    EXPECT_TRUE(got == whole->data) << label;
    // Reading at the very end is valid and yields no frames.
    EXPECT_EQ(clip->Read(clip->samples, got.data(), 10), 0);

    std::vector<int16_t> part(5000 * static_cast<size_t>(ch));
    // The starts jump to the middle, back almost to the beginning, near the end, to zero and
    // forward again, so the decoder has to seek both ways. From samples - 1000 a request for 5000
    // frames returns 1000.
    for (int64_t start :
         {clip->samples / 2, int64_t{3}, clip->samples - 1000, int64_t{0}, clip->samples / 3}) {
      int64_t n = clip->Read(start, part.data(), 5000);
      ASSERT_EQ(n, std::min<int64_t>(5000, clip->samples - start)) << label;
      EXPECT_TRUE(std::equal(part.begin(), part.begin() + n * ch, whole->data.begin() + start * ch))
          << label << " from " << start;
    }

    // From disk: the same clip, named after its file.
    std::string path = dir.File("song_3.bin");
    // The temporary stream closes when the statement ends, before StreamFile opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    auto fromFile = vt::AudioClip::StreamFile(path, &error);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_TRUE(fromFile->streamed());
    EXPECT_EQ(fromFile->name, "song_3");
    // Starts halfway, about 6 seconds in, so the new stream must seek on its first read and still
    // has well over 5000 frames left.
    EXPECT_EQ(fromFile->Read(clip->samples / 2, part.data(), 5000), 5000);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + 5000 * ch,
                           whole->data.begin() + clip->samples / 2 * ch));
  }
}

// What cannot stream is decoded whole, with the whole decode's answers: broken data gives its
// error, so does audio over the limit, and a missing file names itself.
TEST(AudioClip, WhatCannotStreamIsDecodedWholeOrRefusedAsAWholeDecodeIs) {
  TempDir dir;
  std::vector<uint8_t> noise(4096);
  std::mt19937 rng(5);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  std::string error;
  EXPECT_FALSE(vt::AudioClip::StreamMemory(noise, "song_2", &error));
  EXPECT_NE(error.find("song_2"), std::string::npos) << error;
  // Empty input is refused just as noise is; there is no clip of length zero.
  EXPECT_FALSE(vt::AudioClip::StreamMemory({}, "song_2", &error));
  EXPECT_FALSE(vt::AudioClip::StreamFile(dir.File("missing.ogg"), &error));
  EXPECT_NE(error.find("missing.ogg"), std::string::npos) << error;

  auto tone = testaudio::Tone(1.0, 44100, 2);
  std::vector<uint8_t> ogg = vt::AudioWriter::WriteMemory(*tone, vt::AudioFileFormat::OggVorbis);
  vt::AudioDecodeLimits limits;
  limits.maxSamples = 44100;  // half a second of stereo
  // The limit holds for streaming too: one second of stereo is 88200 values against 44100 allowed,
  // and the refusal comes on opening, before a read.
  EXPECT_FALSE(vt::AudioClip::StreamMemory(ogg, "song_9", &error, limits));
  EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

// A file that breaks off: the header's length stands, the good audio plays, the rest is
// silence; reading the good part again afterwards still gives it.
TEST(AudioClip, AStreamThatBreaksOffReadsSilenceFromThereAndTheGoodPartAgain) {
  std::vector<uint8_t> bytes = Encoded(vt::AudioFileFormat::Flac, 22050, 20.0);
  std::string error;
  auto whole = vt::AudioClip::LoadMemory(bytes.data(), bytes.size(), "song_7", &error);
  ASSERT_TRUE(whole) << error;
  std::vector<uint8_t> cut(bytes.begin(),
                           bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  auto clip = vt::AudioClip::StreamMemory(cut, "song_7", &error);
  ASSERT_TRUE(clip) << error;
  ASSERT_TRUE(clip->streamed());
  // Asserted, because the reads and comparisons below index both clips by the same length.
  ASSERT_EQ(clip->samples, whole->samples);
  const int64_t ch = clip->channels;
  // Filled with ones, so a frame that Read counted but did not write would not pass for silence.
  std::vector<int16_t> got(static_cast<size_t>(clip->samples * ch), 1);
  // Read has to keep returning frames beyond the break, filled with zeros, up to the announced
  // length; the loop ends by that count.
  for (int64_t at = 0; at < clip->samples;) at += clip->Read(at, got.data() + at * ch, 8192);
  // Where the good audio ends: the first frame from which everything is zero.
  int64_t goodEnd = clip->samples;
  // Walks back from the end while the first and last channel of a frame are both zero. For mono
  // the two indexes are the same value.
  while (goodEnd > 0 && got[static_cast<size_t>((goodEnd - 1) * ch)] == 0 &&
         got[static_cast<size_t>((goodEnd - 1) * ch + ch - 1)] == 0)
    --goodEnd;
  // Half the bytes should give roughly half the song. Of 441000 frames, 20 seconds at 22050 Hz,
  // the good part must end between 110250 and 330750.
  EXPECT_GT(goodEnd, clip->samples / 4);
  EXPECT_LT(goodEnd, clip->samples * 3 / 4);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + goodEnd * ch, whole->data.begin()));
  std::vector<int16_t> again(4000 * static_cast<size_t>(ch));
  // Half of goodEnd is more than 55000 frames, so 4000 frames from there stay well inside the good
  // part. The seek back shows that hitting the break does not leave the stream silent for good.
  ASSERT_EQ(clip->Read(goodEnd / 2, again.data(), 4000), 4000);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), whole->data.begin() + goodEnd / 2 * ch));
}
