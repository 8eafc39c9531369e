#pragma once

#include <memory>
#include <string>

namespace calvora::test {

class ChildProcess;

/// Two pseudo-terminals joined back to back by socat (raw, no echo): what one
/// program writes to first() another reads from second(), and back. Lets a
/// master and a slave that each open a serial path talk to one another.
class SocatPtyPair {
public:
    /// Starts socat and waits until both paths exist; throws on failure.
    SocatPtyPair();
    /// Ends socat and removes the paths.
    ~SocatPtyPair();
    SocatPtyPair(const SocatPtyPair&) = delete;
    SocatPtyPair& operator=(const SocatPtyPair&) = delete;

    const std::string& first() const { return first_; }
    const std::string& second() const { return second_; }

private:
    std::string dir_;
    std::string first_;
    std::string second_;
    std::unique_ptr<ChildProcess> socat_;
};

} // namespace calvora::test
