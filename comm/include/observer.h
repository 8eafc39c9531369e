#pragma once

class ISubject;

/// Watches a subject (a driver, the progress window): told after each change.
class IObserver {
public:
    virtual ~IObserver() = default;

    /// Called by the subject after it changed; subject is the one that changed.
    virtual void update(ISubject& subject) = 0;
};
