#pragma once

class IObserver;

/// Something that observers can watch: the communication drivers and the
/// progress window. Observers are not owned.
class ISubject {
public:
    virtual ~ISubject() = default;

    /// Adds an observer; adding one twice keeps one entry.
    virtual void attach(IObserver* observer) = 0;
    /// Removes an observer; one that is not attached throws std::logic_error.
    virtual void detach(IObserver* observer) = 0;
    /// Tells every attached observer, in a fixed order.
    virtual void notify() = 0;
};
