/*
 * Calls go straight to the device once there is one; until then the gain and looping voices are
 * kept for Open to replay.
 */
#include "apps/web/LateOutput.h"

namespace sd::web {

void LateOutput::Open() {
  if (opened_) return;
  opened_ = true;
  device_ = Audio::Choose(nullptr, open_);
  // Set before the loops start, so they begin at the requested gain; if none was requested, the
  // device keeps its own.
  if (gainSet_) device_->SetMasterGain(gain_);
  for (const auto& [voice, w] : looping_) device_->Start(voice, w.clip, w.settings);
  looping_.clear();
}

std::string_view LateOutput::name() const { return device_ ? device_->name() : "not opened yet"; }

void LateOutput::Start(int voice, const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& s) {
  if (device_) return device_->Start(voice, clip, s);
  if (s.loop) looping_[voice] = {clip, s};
}

void LateOutput::Update(int voice, const VoiceSettings& s) {
  if (device_) return device_->Update(voice, s);
  // Updates for dropped one-shots find no entry and are ignored.
  if (auto it = looping_.find(voice); it != looping_.end()) it->second.settings = s;
}

void LateOutput::Stop(int voice) {
  if (device_) return device_->Stop(voice);
  looping_.erase(voice);
}

void LateOutput::SetMasterGain(float gain) {
  gain_ = gain;
  gainSet_ = true;
  if (device_) device_->SetMasterGain(gain);
}

}  // namespace sd::web
