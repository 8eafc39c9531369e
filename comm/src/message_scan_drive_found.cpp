/*
 * Fills a message with the sender's type, a device address and six texts.
 */
#include "message_scan_drive_found.h"

#include <utility>

#include "number_text.h"

namespace comm {

// text5 is passed before text4. A text4 of "MEMORY OPTION", in whatever case, is stored as "None".
CMessageScanDriveFound::CMessageScanDriveFound(const std::type_info& sender, std::int32_t deviceAddress,
                                               std::string text1, std::string text2, std::string text3,
                                               std::string text5, std::string text4, std::string text6)
    : sender_(&sender), deviceAddress_(deviceAddress), text1_(std::move(text1)), text2_(std::move(text2)),
      text3_(std::move(text3)),
      text4_(gui::equalsIgnoreCase(text4, "MEMORY OPTION") ? std::string("None") : std::move(text4)),
      text5_(std::move(text5)), text6_(std::move(text6))
{
}

} // namespace comm
