#pragma once
// The one shared sound-effect player; the first one made survives every scene load. It is
// silent while the player's sound setting is off.
#include "platform/Components.h"
#include "platform/Object.h"

class Audio : public engine::ComponentOf<Audio> {
 public:
  static constexpr const char* kTypeName = "Audio";

  engine::AudioClip button, cardMove, cardTurn, error, gameClear;
  static inline engine::CompRef<Audio> instance;
  engine::AudioSource* audioSource = nullptr;

  void Awake() override;
  void SceneFields(engine::Fields& f) override;

  void playButtonSound() { Play(button); }
  void playCardMoveSound() { Play(cardMove); }
  void playCardTurnSound() { Play(cardTurn); }
  void playErrorSound() { Play(error); }
  void playGameClearSound() { Play(gameClear); }

 private:
  void Play(const engine::AudioClip& clip);
};

// The shared player when there is one: `if (auto* audio = Sound()) audio->playButtonSound();`
inline Audio* Sound() { return Audio::instance.get(); }
