#pragma once

#include <functional>
#include <string>

#include "message_box_callback.h"
#include "parameter_proxy.h"
#include "parameter_read_response.h"
#include "parameter_write_response.h"

/// Applies the outcome of a read or write to the project's parameter that
/// the response names (device folder path "DRIVE ALIAS" and "ID", formed from
/// the parameter number and the sub-index as "123" or "123.2"). Stateless.
///
/// Each update returns a copy of the proxy it used: its target is the
/// parameter (none when it was not found), with the ID and alias.
class CParameterUpdater {
public:
    /// Takes the text of a read that failed because its value cannot be
    /// stored.
    using RefusedReadCallback = std::function<void(const std::string& reason)>;

    /// A successful read sets the parameter in step and stores the value text
    /// (as text or as a 64-bit number, by the response's text flag) into its
    /// setup: "Factory Setup" (then "Factory Default Read" becomes 1), "Setup
    /// <n>", or, for a parameter without setups, "Setup 1" to "Setup 4"; the
    /// setup's read-required flag is cleared. A numeric value the setup
    /// rejects (outside its limits), or a missing setup, sets the parameter
    /// out of step and shows the "Max Min error..." message through
    /// showMessage. A number an integer value cannot hold exactly (one off
    /// the steps of its scale, or any number with a zero scale) is not
    /// stored at all: the parameter is set out of step and the read is
    /// reported as failed, naming the value and the step, through
    /// reportRefusedRead (through showMessage without one). Every other
    /// failure is silent. Throws std::logic_error when the response's alias
    /// is empty.
    static gui::CParameterProxy update(const comm::CParameterReadResponse& response,
                                       const comm::MessageBoxCallback& showMessage,
                                       const RefusedReadCallback& reportRefusedRead = {});

    /// A successful write sets the parameter in step; nothing else changes.
    /// Throws std::logic_error when the response's alias is empty.
    static gui::CParameterProxy update(const comm::CParameterWriteResponse& response);
};
