#pragma once
// The bar-code look-up without its window: decoding what the bar-code
// reader types, the address of the maker's answer page and reading the
// answer.

#include "online/OnlineHosts.h"

#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace online {

// The digits of one piece of reader output: blanks at both ends removed,
// then at each position a pair code, then a single code, else one character
// skipped.
QString DecodeReaderPart(const QString& piece);

// Reader output is three or more "."-separated pieces after a first one:
// the serial number, the code type and the code.
struct ReaderCode {
    QString Serial, Type, Code;
};
// Nothing when the text holds fewer than three ".".
std::optional<ReaderCode> DecodeReaderInput(const QString& collected);

QUrl UpcAnswerUrl(const OnlineHosts& hosts, const QString& upc);

// One field of the answer and the DVD editor control it fills.
struct UpcField {
    const char* marker;    // "@Title@"
    const char* control;   // "txt_Title"
    bool checkBox;         // written only when overwriting
};
// In the order of writing.
const std::vector<UpcField>& UpcFields();

struct UpcAnswer {
    bool complete = false;   // holds "@end@"
    bool notFound = false;   // holds "@nope@"
    // The value of every field, "" for a missing marker, in UpcFields order.
    std::vector<QString> values;
    QString covershotLink;
};
UpcAnswer ParseUpcAnswer(const QString& answer);

} // namespace online
