/*
 * Implements the game-facing audio facade as thin forwarding: each method resolves file names to
 * full paths or clamps volumes, then hands the call to the platform engine. platform() asks for
 * the platform singleton on every call, so the platform side is created by the first audio call,
 * and each call briefly takes its class lock. The facade keeps no state of its own.
 */
#include "audio/SimpleAudioEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "audio/PlatformSimpleAudioEngine.h"
#include "base/FileUtils.h"

namespace KiteSound {

namespace {

kite::SimpleAudioEngine* platform() {
    return kite::SimpleAudioEngine::sharedEngine();
}

std::string fullPath(const char* filePath) {
    // A null name becomes the empty string, so FileUtils is never given a null pointer.
    return kite::FileUtils::getInstance()->fullPathForFilename(filePath ? filePath : "");
}

// fmin and fmax ignore a value that is not a number: such a value gives 1.
float clampVolume(float volume) {
    // The work is done in double and narrowed back. For example, 1.5 becomes 1, -0.2 becomes 0,
    // and 0.3 stays 0.3.
    double value = volume;
    value = std::fmin(value, 1.0);
    value = std::fmax(value, 0.0);
    return static_cast<float>(value);
}

} // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    // The static's initialiser runs only once, so if the nothrow allocation fails, every later
    // call also returns null.
    static SimpleAudioEngine* instance = new (std::nothrow) SimpleAudioEngine();
    return instance;
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    platform()->preloadBackgroundMusic(fullPath(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    platform()->playBackgroundMusic(fullPath(filePath), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool) {
    platform()->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    platform()->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    platform()->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    platform()->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    return platform()->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return platform()->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    return platform()->backgroundMusicVolume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    platform()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() {
    return platform()->effectsVolume();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    platform()->setEffectsVolume(clampVolume(volume));
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
    // Pitch, pan and gain pass through unclamped, unlike the two volumes.
    return platform()->playEffect(fullPath(filePath), loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
    platform()->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects() {
    platform()->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
    platform()->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects() {
    platform()->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
    platform()->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects() {
    platform()->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* filePath) {
    platform()->preloadEffect(fullPath(filePath));
}

void SimpleAudioEngine::unloadEffect(const char* filePath) {
    // The name is resolved the same way as in preloadEffect and playEffect, so unloading meets the
    // same path the buffer was loaded under.
    platform()->unloadEffect(fullPath(filePath));
}

} // namespace KiteSound
