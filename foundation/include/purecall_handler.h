#pragma once

/// The body behind every abstract operation of the model's interfaces.
/// Reaching it means an object was asked for an operation it does not
/// implement; it throws the integer 0, which only catch-all handlers catch.
[[noreturn]] void purecallHandler();
