/*
 * Computes a curve value for progress t and writes it to one float property of a retained target.
 * Each subclass supplies the setter, getter, stop action and type check for its kind of target.
 * modify() interpolates below t = 1; at or past 1 it writes the exact end value and optionally
 * stops the target. Start and end are held both in the modifier and in its interpolator, and the
 * setters update both so they stay equal.
 */
#include "audio/KSPropertyModifier.h"

#include <algorithm>
#include <cmath>

#include "audio/KSLongAudioSource.h"
#include "audio/KSSoundEngine.h"
#include "audio/KSSoundSource.h"
#include "base/Macros.h"

namespace kite {

float KSFloatInterpolator::interpolate(float t) const {
    // At or past 1 every curve returns the end exactly, so a last step at t = 1.02 does not
    // overshoot.
    if (t >= 1.0f) {
        return _end;
    }
    const float delta = _end - _start;
    switch (_interpolationType) {
    case kIT_Linear:
        return _start + delta * t;
    case kIT_SCurve: {
        double tt = t;
        // Smoothstep: for start 0, end 10 and t = 0.25 the value is 10 × 0.0625 × 2.5 = 1.5625.
        // The slope is 0 at both ends.
        return _start + static_cast<float>(delta * tt * tt * (3.0 - 2.0 * tt));
    }
    case kIT_Exponential: {
        float value = 0.0f;
        if (_end > _start) {
            // Returns the exact start at t = 0, because 2^-10 - 0.001 is not 0.
            if (t == 0.0f) {
                return _start;
            }
            // Rising curve: for start 0, end 1 and t = 0.5 the value is 2^-5 - 0.001 = 0.03025, so
            // it stays low until near the end.
            value = _start + delta * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
        } else {
            // Falling curve: for start 1, end 0 and t = 0.5 the value is 1 - (1 - 2^-5) = 0.03125,
            // so most of the drop comes early.
            value = _start + delta * (1.0f - std::pow(2.0f, -10.0f * t));
        }
        // Just after 0 the rising curve dips below its start (a negative
        // gain from a start of 0): it stays between start and end.
        float low = std::min(_start, _end);
        float high = std::max(_start, _end);
        return std::min(std::max(value, low), high);
    }
    default:
        return 0.0f;
    }
}

KSPropertyModifier::KSPropertyModifier(Ref* target, int interpolationType, float startVal, float endVal)
    : _interpolator(interpolationType, startVal, endVal), _startValue(startVal), _endValue(endVal) {
    // Held for the modifier's whole life; the destructor releases it.
    KT_SAFE_RETAIN(target);
    _target = target;
    _stopTargetWhenComplete = false;
}

KSPropertyModifier::~KSPropertyModifier() {
    KT_SAFE_RELEASE_NULL(_target);
}

void KSPropertyModifier::checkTarget() const {
    // When called from a kind's constructor, the virtual call reaches that kind's override (a
    // panner or pitch bender uses the source fader's), so a target of the wrong type fails the
    // assertion.
    KT_ASSERT(_target && isAllowableTarget(_target), "the modifier's target is not of its kind");
}

void KSPropertyModifier::modify(float t) {
    // Below 1 the curve sets the property. At or past 1, _endValue is written directly; the
    // setters keep it equal to the interpolator's end.
    if (t < 1.0f) {
        setTargetProperty(_interpolator.interpolate(t));
        return;
    }
    setTargetProperty(_endValue);
    // The stop comes after the final value is written, so a fade to 0 reaches silence before the
    // target stops. Every later call with t ≥ 1 repeats both steps.
    if (_stopTargetWhenComplete) {
        stopTarget();
    }
}

void KSPropertyModifier::setStartValue(float value) {
    // The modifier's copy and the interpolator's copy change together, so modify() below and at t
    // = 1 use the same start.
    _startValue = value;
    _interpolator.setStart(value);
}

void KSPropertyModifier::setEndValue(float value) {
    _endValue = value;
    _interpolator.setEnd(value);
}

void KSPropertyModifier::setTargetProperty(float) {}

float KSPropertyModifier::getTargetProperty() {
    return 0.0f;
}

void KSPropertyModifier::stopTarget() {}

bool KSPropertyModifier::isAllowableTarget(Ref*) const {
    return true;
}

// --- Sound source handles

KSSoundSourceFader::KSSoundSourceFader(KSSoundSource* target, int type, float startVal, float endVal)
    : KSPropertyModifier(target, type, startVal, endVal) {
    checkTarget();
}

void KSSoundSourceFader::setTargetProperty(float value) {
    // The static_cast relies on checkTarget() having matched the target against KSSoundSource in
    // the constructor.
    static_cast<KSSoundSource*>(_target)->setGain(value);
}

float KSSoundSourceFader::getTargetProperty() {
    return static_cast<KSSoundSource*>(_target)->gain();
}

void KSSoundSourceFader::stopTarget() {
    // Completion stops the source outright.
    static_cast<KSSoundSource*>(_target)->stop();
}

bool KSSoundSourceFader::isAllowableTarget(Ref* target) const {
    return dynamic_cast<KSSoundSource*>(target) != nullptr;
}

// The panner and the pitch bender reuse the source fader's type check and stop action; only the
// property they move differs.
KSSoundSourcePanner::KSSoundSourcePanner(KSSoundSource* target, int type, float startVal, float endVal)
    : KSSoundSourceFader(target, type, startVal, endVal) {}

void KSSoundSourcePanner::setTargetProperty(float value) {
    static_cast<KSSoundSource*>(_target)->setPan(value);
}

float KSSoundSourcePanner::getTargetProperty() {
    return static_cast<KSSoundSource*>(_target)->pan();
}

KSSoundSourcePitchBender::KSSoundSourcePitchBender(KSSoundSource* target, int type, float startVal, float endVal)
    : KSSoundSourceFader(target, type, startVal, endVal) {}

void KSSoundSourcePitchBender::setTargetProperty(float value) {
    static_cast<KSSoundSource*>(_target)->setPitch(value);
}

float KSSoundSourcePitchBender::getTargetProperty() {
    return static_cast<KSSoundSource*>(_target)->pitch();
}

// --- The engine's master gain

KSSoundEngineFader::KSSoundEngineFader(KSSoundEngine* target, int type, float startVal, float endVal)
    : KSPropertyModifier(target, type, startVal, endVal) {
    checkTarget();
}

void KSSoundEngineFader::setTargetProperty(float value) {
    // While the engine is muted this only changes the gain restored on unmute.
    static_cast<KSSoundEngine*>(_target)->setMasterGain(value);
}

float KSSoundEngineFader::getTargetProperty() {
    return static_cast<KSSoundEngine*>(_target)->masterGain();
}

void KSSoundEngineFader::stopTarget() {
    // Completion stops every source of the engine, not only one sound.
    static_cast<KSSoundEngine*>(_target)->stopAllSounds();
}

bool KSSoundEngineFader::isAllowableTarget(Ref* target) const {
    return dynamic_cast<KSSoundEngine*>(target) != nullptr;
}

// --- Long audio sources

KSLongAudioSourceFader::KSLongAudioSourceFader(KSLongAudioSource* target, int type, float startVal, float endVal)
    : KSPropertyModifier(target, type, startVal, endVal) {
    checkTarget();
}

void KSLongAudioSourceFader::setTargetProperty(float value) {
    // A muted long source stores this volume without applying it.
    static_cast<KSLongAudioSource*>(_target)->setVolume(value);
}

float KSLongAudioSourceFader::getTargetProperty() {
    return static_cast<KSLongAudioSource*>(_target)->volume();
}

void KSLongAudioSourceFader::stopTarget() {
    // A long source is paused, not stopped, so resume() can continue it after the fade.
    static_cast<KSLongAudioSource*>(_target)->pause();
}

bool KSLongAudioSourceFader::isAllowableTarget(Ref* target) const {
    return dynamic_cast<KSLongAudioSource*>(target) != nullptr;
}

} // namespace kite
