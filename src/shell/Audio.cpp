#include "shell/Audio.h"

#include "platform/Registry.h"
#include "platform/World.h"
#include "shell/Keeper.h"

void Audio::Awake() {
  if (instance) {
    // An Audio from an earlier scene lives on; this one is a duplicate.
    world().Destroy(&gameObject());
    return;
  }
  instance = engine::CompRef<Audio>(this);
  audioSource = gameObject().GetComponent<engine::AudioSource>();
  if (!audioSource)
    world().platform().Log("Audio: no AudioSource on " + gameObject().Path() + "; sounds stay silent");
  world().DontDestroyOnLoad(&gameObject());
}

void Audio::SceneFields(engine::Fields& f) {
  f.Field("button", button);
  f.Field("cardMove", cardMove);
  f.Field("cardTurn", cardTurn);
  f.Field("error", error);
  f.Field("gameClear", gameClear);
}

void Audio::Play(const engine::AudioClip& clip) {
  // With the sound set off no clip plays, and none is recorded as played.
  if (!shell::Keeper::GetSettings().soundOn) return;
  if (audioSource && instance.get() == this) audioSource->PlayOneShot(clip);
}

namespace {
const engine::RegisterComponent<Audio> registerAudio;
}
