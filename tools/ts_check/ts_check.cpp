// Checks a Qt translation catalogue (.ts): every message has a finished, non-empty translation
// that keeps the source text's placeholders (%1..%9). Prints each offender; exits 1 if any.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

// Sets make order and repetition irrelevant, so "%1 of %2" matches "%2 的 %1" and "%1 %1" matches
// "%1"; the pattern takes one digit, so "%10" is counted as "%1".
QSet<QString> placeholders(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("%[1-9]"));
    QSet<QString> found;
    for (const QRegularExpressionMatch& m : pattern.globalMatch(text)) {
        found.insert(m.captured());
    }
    return found;
}

// An element's text; lupdate writes control characters as <byte value="xd"/> elements.
QString readText(QXmlStreamReader& xml) {
    QString text;
    // Called just after the opening tag has been read, so depth 1 stands for that element; for
    // <source>a<byte value="xd"/>b</source> depth goes 1, 2, 1, 0 and the loop stops at </source>
    // with "a", code 13 and "b" joined.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("byte")) {
                const QString value = xml.attributes().value(QLatin1String("value")).toString();
                bool ok = false;
                // A value with a leading x is read as hexadecimal and any other as decimal; one
                // that parses neither way adds nothing.
                const uint code = value.startsWith(QLatin1Char('x')) ? value.mid(1).toUInt(&ok, 16)
                                                                     : value.toUInt(&ok, 10);
                if (ok) {
                    text += QChar(static_cast<char16_t>(code));
                }
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

struct Message {
    QString context;
    QString source;
    QString translation;
    // hasTranslation tells a message with no <translation> element apart from one whose
    // translation element is present but empty.
    QString type; // "unfinished", "vanished", "obsolete" or empty when finished
    bool hasTranslation = false;
};

// The checks run in order and only the first failing one is reported; an empty result means the
// message passes, and trimmed() makes a whitespace-only translation count as empty.
QString problem(const Message& m) {
    if (!m.hasTranslation) {
        return QStringLiteral("no translation");
    }
    if (!m.type.isEmpty()) {
        return QStringLiteral("translation is %1").arg(m.type);
    }
    if (m.translation.trimmed().isEmpty()) {
        return QStringLiteral("empty translation");
    }
    if (placeholders(m.source) != placeholders(m.translation)) {
        return QStringLiteral("placeholders differ from the source text's");
    }
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Exit status 2 means the catalogue could not be read or parsed, 1 that some message failed, 0
    // that all passed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CATALOGUE.ts\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 2;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    int messages = 0;
    int bad = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            // Every <name> element sets the context used for the messages that follow it;
            // readElementText consumes everything up to its closing tag.
            if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                // Resetting at each <message> keeps a previous message's source and translation
                // from leaking into one that lacks those elements.
                message = Message{context, {}, {}, {}, false};
            } else if (name == QLatin1String("source")) {
                message.source = readText(xml);
            } else if (name == QLatin1String("translation")) {
                message.hasTranslation = true;
                // The type attribute has to be read here, before readText moves the reader past
                // the <translation> start element to which the attributes belong.
                message.type = xml.attributes().value(QLatin1String("type")).toString();
                message.translation = readText(xml);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // A message is judged only at its closing tag, once its source and translation have
            // both been read.
            ++messages;
            const QString why = problem(message);
            if (!why.isEmpty()) {
                ++bad;
                // The source is cut to its first 60 characters, so the report keeps one short line
                // per offender.
                std::fprintf(stderr, "%s: [%s] \"%s\": %s\n", argv[1],
                             qUtf8Printable(message.context),
                             qUtf8Printable(message.source.left(60)), qUtf8Printable(why));
            }
        }
    }
    // Offenders found before a parse error have already been printed, yet a malformed file still
    // ends with status 2 rather than 1.
    if (xml.hasError()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qUtf8Printable(xml.errorString()));
        return 2;
    }
    if (bad > 0) {
        std::fprintf(stderr, "%s: %d of %d texts lack a finished translation\n", argv[1], bad,
                     messages);
        return 1;
    }
    std::printf("%s: all %d texts translated\n", argv[1], messages);
    return 0;
}
