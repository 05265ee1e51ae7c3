// Moving one float property of an audio object from a start value to an end
// value along a curve, one step each time the caller reports progress t
// (for example elapsed time / duration); nothing keeps a clock.
//
// kite::KSFloatInterpolator: the curve. Linear; S-curve (t^2 (3 - 2t));
// exponential (a sharp rise towards a higher end, a fast fall towards a
// lower one), kept between start and end. From t = 1 on every curve gives
// the end value; an unknown type gives 0 before that.
//
// kite::KSPropertyModifier and its kinds: a fader, panner or pitch bender
// of a sound source handle, a fader of the engine's master gain and a fader
// of a long audio source's volume. Past t = 1 the property is set to the
// end value and, when asked, the target is stopped (sources and the engine
// stop, a long audio source pauses).
//
// Ownership: modifiers are Refs and retain their target from construction
// to destruction; the interpolator is a value they own. Main thread only.
#pragma once

#include "base/Ref.h"

namespace kite {

class KSSoundSource;
class KSSoundEngine;
class KSLongAudioSource;

class KSFloatInterpolator {
public:
    enum Type { kIT_Linear = 0, kIT_SCurve = 1, kIT_Exponential = 2 };

    KSFloatInterpolator(int type, float startVal, float endVal)
        : _start(startVal), _end(endVal), _interpolationType(type) {}

    float interpolate(float t) const;

    float start() const { return _start; }
    void setStart(float start) { _start = start; }
    float end() const { return _end; }
    void setEnd(float end) { _end = end; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int type) { _interpolationType = type; }

private:
    float _start;
    float _end;
    int _interpolationType;
};

class KSPropertyModifier : public Ref {
public:
    // Retains the target (which must be of the kind's allowable type).
    KSPropertyModifier(Ref* target, int interpolationType, float startVal, float endVal);
    ~KSPropertyModifier() override;

    // Sets the property for progress t (see above).
    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float value);
    float endValue() const { return _endValue; }
    void setEndValue(float value);
    int interpolationType() const { return _interpolator.interpolationType(); }
    void setInterpolationType(int type) { _interpolator.setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }
    Ref* target() const { return _target; }

protected:
    // The hooks of a kind; the base writes nothing, reads 0 and accepts any
    // Ref.
    virtual void setTargetProperty(float value);
    virtual float getTargetProperty();
    virtual void stopTarget();
    virtual bool isAllowableTarget(Ref* target) const;
    // Kinds check their target here (the constructor cannot call the
    // kind's override).
    void checkTarget() const;

    KSFloatInterpolator _interpolator;
    float _startValue;
    float _endValue;
    Ref* _target = nullptr;
    bool _stopTargetWhenComplete = false;
};

class KSSoundSourceFader : public KSPropertyModifier {
public:
    KSSoundSourceFader(KSSoundSource* target, int type, float startVal, float endVal);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
    bool isAllowableTarget(Ref* target) const override;
};

class KSSoundSourcePanner : public KSSoundSourceFader {
public:
    KSSoundSourcePanner(KSSoundSource* target, int type, float startVal, float endVal);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
};

class KSSoundSourcePitchBender : public KSSoundSourceFader {
public:
    KSSoundSourcePitchBender(KSSoundSource* target, int type, float startVal, float endVal);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
};

class KSSoundEngineFader : public KSPropertyModifier {
public:
    KSSoundEngineFader(KSSoundEngine* target, int type, float startVal, float endVal);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
    bool isAllowableTarget(Ref* target) const override;
};

class KSLongAudioSourceFader : public KSPropertyModifier {
public:
    KSLongAudioSourceFader(KSLongAudioSource* target, int type, float startVal, float endVal);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() override;
    void stopTarget() override;
    bool isAllowableTarget(Ref* target) const override;
};

} // namespace kite
