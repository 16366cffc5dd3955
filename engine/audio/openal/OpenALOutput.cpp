/*
 * Plays voices through OpenAL. Start gives a voice id its own AL source, attached to a buffer that
 * is filled once per clip and shared by the voices playing it; Update and Stop find the source
 * again by the same id. All state sits in Impl, whose destructor takes it down. AL calls act on
 * the current context, so the public methods select this object's context before making them.
 */
#include "engine/audio/openal/OpenALOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <map>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace sd {

struct OpenALOutput::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  std::string label;
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint id = 0;
  };
  // Keyed by address without keeping the clip alive; the weak pointer beside each id tells whether
  // the address still belongs to the same clip.
  std::map<const AudioClip*, Buffer> buffers;
  // Sources may still hold such a buffer, and OpenAL refuses to delete one that is attached.
  std::vector<ALuint> retired;  // buffers of clips that are gone; freed with the device
  std::map<int, ALuint> sources;
#ifndef __EMSCRIPTEN__
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
#endif

  void MakeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      // An expired pointer locks to null and so cannot match a live clip.
      if (it->second.clip.lock() == clip) return it->second.id;
      retired.push_back(it->second.id);  // the address was reused by a new clip
      buffers.erase(it);
    }
    const std::vector<std::int16_t> pcm = clip->ToPcm16();
    ALuint id = 0;
    alGenBuffers(1, &id);
    // alBufferData copies the samples, so pcm may go away on return.
    alBufferData(id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                 clip->sampleRate());
    buffers[clip.get()] = {clip, id};
    return id;
  }

  void Apply(ALuint src, const VoiceSettings& s) const {
    alSourcef(src, AL_GAIN, s.gain);
    alSourcef(src, AL_PITCH, s.pitch > 0 ? s.pitch : 1e-3f);
    alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  }

  // Sources go before buffers, because a buffer attached to a source cannot be deleted. The
  // context must stop being current before it is destroyed, and be destroyed before its device
  // closes. Either pointer may be null, as after a failed open, where this destructor does the
  // tidying.
  ~Impl() {
    if (context) {
      MakeCurrent();
      for (auto& [voice, src] : sources) {
        alSourceStop(src);
        alDeleteSources(1, &src);
      }
      for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.id);
      if (!retired.empty()) alDeleteBuffers(static_cast<ALsizei>(retired.size()), retired.data());
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }
};

OpenALOutput::OpenALOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenALOutput::~OpenALOutput() = default;

namespace {
// Opens the default device with the sound libraries' own complaints kept off the terminal (ALSA
// prints a dozen lines when a machine has no sound card); the caller reports the outcome in one
// line of its own.
ALCdevice* OpenQuietly() {
#ifdef __EMSCRIPTEN__
  return alcOpenDevice(nullptr);
#else
  // Descriptor 2 is redirected for the whole process while the device opens; flushing first lets
  // earlier text still reach the terminal.
  std::fflush(stderr);
  const int saved = dup(2);
  const int null = open("/dev/null", O_WRONLY);
  // Without both descriptors there is no way to redirect and restore, so close the one obtained
  // and open the device noisily.
  if (saved < 0 || null < 0) {
    if (saved >= 0) close(saved);
    if (null >= 0) close(null);
    return alcOpenDevice(nullptr);
  }
  dup2(null, 2);
  close(null);
  ALCdevice* device = alcOpenDevice(nullptr);
  // Buffered complaints must go to /dev/null before the real stderr comes back.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return device;
#endif
}
}  // namespace

std::unique_ptr<OpenALOutput> OpenALOutput::OpenDefault(std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->device = OpenQuietly();
  if (!impl->device) {
    error = "OpenAL could not open the default device";
    return nullptr;
  }
  impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context) {
    error = "OpenAL could not create a context on the default device";
    return nullptr;
  }
  const ALCchar* device = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
  impl->label = std::string("openal: ") + (device ? device : "default device");
  impl->MakeCurrent();
  Log::Info("====> audio: {}", impl->label);
  return std::unique_ptr<OpenALOutput>(new OpenALOutput(std::move(impl)));
}

std::unique_ptr<OpenALOutput> OpenALOutput::OpenLoopback(int sampleRate, std::string& error) {
#ifdef __EMSCRIPTEN__
  (void)sampleRate;
  error = "OpenAL loopback devices are not available in the web build";
  return nullptr;
#else
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "OpenAL has no ALC_SOFT_loopback extension";
    return nullptr;
  }
  auto open =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto impl = std::make_unique<Impl>();
  impl->renderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  impl->device = open ? open(nullptr) : nullptr;
  if (!impl->device || !impl->renderSamples) {
    error = "OpenAL could not open a loopback device";
    return nullptr;
  }
  // Pairs of key and value, ended by 0. Render depends on stereo floats, since it sizes its buffer
  // at two floats a frame.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          sampleRate,
                          0};
  impl->context = alcCreateContext(impl->device, attrs);
  if (!impl->context) {
    error = "OpenAL could not create a stereo float context on the loopback device";
    return nullptr;
  }
  impl->loopback = true;
  impl->label = "openal loopback";
  impl->MakeCurrent();
  return std::unique_ptr<OpenALOutput>(new OpenALOutput(std::move(impl)));
#endif
}

std::string_view OpenALOutput::name() const { return impl_->label; }

void OpenALOutput::Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& s) {
  if (!clip || clip->sampleCount() == 0) return;
  impl_->MakeCurrent();
  // A voice id has one source at most; starting it again replaces the old one.
  Stop(voice);
  ALuint src = 0;
  // Clears any error left by earlier calls, so the check below sees only alGenSources.
  alGetError();
  alGenSources(1, &src);
  if (alGetError() != AL_NO_ERROR) {
    Log::Warning("audio: OpenAL has no free source for \"{}\"", clip->name);
    return;
  }
  alSourcei(src, AL_BUFFER, static_cast<ALint>(impl_->BufferFor(clip)));
  // Game sounds are not placed in space: at the listener, no distance attenuation.
  alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(src, AL_POSITION, 0, 0, 0);
  alSourcef(src, AL_ROLLOFF_FACTOR, 0);
  impl_->Apply(src, s);
  alSourcePlay(src);
  impl_->sources[voice] = src;
}

void OpenALOutput::Update(int voice, const VoiceSettings& s) {
  auto it = impl_->sources.find(voice);
  // A voice with no source, for instance one that found none free in Start, is ignored.
  if (it == impl_->sources.end()) return;
  impl_->MakeCurrent();
  impl_->Apply(it->second, s);
}

void OpenALOutput::Stop(int voice) {
  auto it = impl_->sources.find(voice);
  if (it == impl_->sources.end()) return;
  impl_->MakeCurrent();
  alSourceStop(it->second);
  alDeleteSources(1, &it->second);
  impl_->sources.erase(it);
}

void OpenALOutput::SetMasterGain(float gain) {
  impl_->MakeCurrent();
  alListenerf(AL_GAIN, gain);
}

std::vector<float> OpenALOutput::Render(int frames) {
  // Zero-filled, so a device that is not loopback yields silence; negative counts give an empty
  // result.
  std::vector<float> out(static_cast<size_t>(frames > 0 ? frames : 0) * 2);
#ifndef __EMSCRIPTEN__
  if (impl_->loopback && frames > 0) {
    impl_->MakeCurrent();
    impl_->renderSamples(impl_->device, out.data(), frames);
  }
#endif
  return out;
}

int OpenALOutput::playingSources() const {
  impl_->MakeCurrent();
  int n = 0;
  // Sources that ended by themselves stay in the map until Stop, so ask OpenAL for each state.
  for (const auto& [voice, src] : impl_->sources) {
    ALint state = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) ++n;
  }
  return n;
}

}  // namespace sd
