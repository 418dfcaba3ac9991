// Every decoder of a reply the serial line delivers: the live values, the
// configuration reads, the clock block, the record-memory judgement and the
// hex renderings of the traffic boxes.
#include "FuzzInput.h"

#include "core/device/DeviceReplies.h"
#include "core/link/Hex.h"
#include "core/live/LiveValues.h"
#include "core/records/RecordText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply = fuzzBytes(data, size);

    const QString echo = tq::replyEcho(reply);
    FUZZ_CHECK(echo.size() == 3 * reply.size());
    const QString dataText = tq::replyDataHex(reply);
    FUZZ_CHECK(dataText.isEmpty() || dataText.size() == 3 * (reply.size() - 5));
    FUZZ_CHECK(tq::requestEcho(reply).size() == 3 * reply.size());

    // The register count of the request rides in the first byte.
    const int maxLength = size > 0 ? data[0] : 0;
    const QStringList values = tq::live::replyValueTexts(reply, maxLength);
    FUZZ_CHECK(values.size() <= tq::live::kValueBoxes && values.size() <= maxLength);

    tq::device::isReadReply(reply);
    for (int k = 0; k < 4; ++k) {
        const auto v = tq::device::registerValue(reply, k);
        FUZZ_CHECK(!v || (*v >= 0 && *v <= 32767));
    }
    for (bool weekday : {true, false}) {
        for (const auto &[box, text] : tq::device::clockBoxTexts(reply, weekday)) {
            FUZZ_CHECK(box >= 0 && box < tq::device::kClockBoxes);
            FUZZ_CHECK(text.size() >= 1 && text.size() <= 2);
        }
    }
    tq::records::judgeReply(reply);
    return 0;
}
