/*
 * Turns a condition text into a tree of comparisons and tests rows against it. tokenize cuts the
 * text into tokens, Parser builds Nodes from them by recursive descent with one method per level
 * of precedence, and evaluate walks the tree, asking the caller for the value of each field it
 * reaches. Parsing happens once, in the QueryFilter constructor, so errors of syntax surface there
 * and accepts works on a complete tree.
 */
#include "platform/data/QueryFilter.h"

#include "platform/text/Exceptions.h"

#include <vector>

namespace plat {

// And and Or use both children, Not only left. Compare has no children and uses field, op and
// literal, where the literal holds either a QString or a double.
struct QueryFilter::Node {
    enum Kind { And, Or, Not, Compare } kind = Compare;
    std::unique_ptr<Node> left, right;
    QString field, op;
    QVariant literal;
};

namespace {

struct Token {
    enum Kind { Name, Text, Number, Op, Open, Close, End } kind;
    QString text;
};

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> tokens;
    int i = 0;
    const int n = s.size();
    auto fail = [&] { throw EDatabaseError(QStringLiteral("Invalid filter: %1").arg(s)); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            // A doubled quote stands for one quote inside the text: 'a''b' yields a'b. Text that
            // ends before the closing quote is an error.
            for (;;) {
                if (i >= n)
                    fail();
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            tokens.push_back({Token::Text, text});
        } else if (c == QLatin1Char('(')) {
            tokens.push_back({Token::Open, c});
            ++i;
        } else if (c == QLatin1Char(')')) {
            tokens.push_back({Token::Close, c});
            ++i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            QString op = c;
            ++i;
            // Takes the second character along, so that <= or <> becomes one operator and not two
            // tokens.
            if (i < n && (s[i] == QLatin1Char('=') || (c == QLatin1Char('<') && s[i] == QLatin1Char('>'))))
                op += s[i++];
            tokens.push_back({Token::Op, op});
        } else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            // The sign is part of the number, as the conditions have no arithmetic: -1.5 is a
            // single token.
            QString number;
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.') || s[i] == QLatin1Char('-')))
                number += s[i++];
            tokens.push_back({Token::Number, number});
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            // The words and, or and not come out as names too; Parser tells them apart by
            // position. A dot is part of a name, so A.B is one token.
            QString name;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('.')))
                name += s[i++];
            tokens.push_back({Token::Name, name});
        } else {
            fail();
        }
    }
    // The closing End token lets peek read the current token without a bounds check.
    tokens.push_back({Token::End, {}});
    return tokens;
}

class Parser {
public:
    Parser(const QString& source) : m_source(source), m_tokens(tokenize(source)) {}

    std::unique_ptr<QueryFilter::Node> parse() {
        auto node = orExpr();
        // Tokens left over mean two conditions without a connecting word, such as "A = 1 B = 2",
        // or a stray parenthesis.
        if (peek().kind != Token::End)
            fail();
        return node;
    }

private:
    [[noreturn]] void fail() { throw EDatabaseError(QStringLiteral("Invalid filter: %1").arg(m_source)); }
    const Token& peek() const { return m_tokens[m_pos]; }
    bool keyword(const char* word) const {
        return peek().kind == Token::Name &&
               peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    std::unique_ptr<QueryFilter::Node> join(QueryFilter::Node::Kind kind,
                                            std::unique_ptr<QueryFilter::Node> l,
                                            std::unique_ptr<QueryFilter::Node> r) {
        auto node = std::make_unique<QueryFilter::Node>();
        node->kind = kind;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }
    // Binds loosest, since its operands are whole andExpr results: "A = 1 or B = 2 and C = 3" is
    // read as "A = 1 or (B = 2 and C = 3)". Repeated operators group from the left.
    std::unique_ptr<QueryFilter::Node> orExpr() {
        auto node = andExpr();
        while (keyword("or")) {
            ++m_pos;
            node = join(QueryFilter::Node::Or, std::move(node), andExpr());
        }
        return node;
    }
    std::unique_ptr<QueryFilter::Node> andExpr() {
        auto node = factor();
        while (keyword("and")) {
            ++m_pos;
            node = join(QueryFilter::Node::And, std::move(node), factor());
        }
        return node;
    }
    // Reads a negation, a parenthesised condition or one comparison. A not covers just the next
    // factor, so "not A = 1 and B = 2" negates only the first comparison.
    std::unique_ptr<QueryFilter::Node> factor() {
        if (keyword("not")) {
            ++m_pos;
            return join(QueryFilter::Node::Not, factor(), nullptr);
        }
        if (peek().kind == Token::Open) {
            ++m_pos;
            auto node = orExpr();
            if (peek().kind != Token::Close)
                fail();
            ++m_pos;
            return node;
        }
        // The field has to stand on the left; a comparison that starts with a literal is rejected.
        if (peek().kind != Token::Name)
            fail();
        auto node = std::make_unique<QueryFilter::Node>();
        node->field = m_tokens[m_pos++].text;
        if (peek().kind != Token::Op)
            fail();
        node->op = m_tokens[m_pos++].text;
        // This may step past the End token, but End is no literal and fails below, before peek is
        // called again.
        const Token& literal = m_tokens[m_pos++];
        if (literal.kind == Token::Text)
            node->literal = literal.text;
        else if (literal.kind == Token::Number)
            node->literal = literal.text.toDouble();
        else
            fail();
        return node;
    }

    QString m_source;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

// And and Or stop as soon as the left side decides, so fields on the right may not be asked for.
bool evaluate(const QueryFilter::Node& node, const QueryFilter::FieldValue& value) {
    switch (node.kind) {
    case QueryFilter::Node::And:
        return evaluate(*node.left, value) && evaluate(*node.right, value);
    case QueryFilter::Node::Or:
        return evaluate(*node.left, value) || evaluate(*node.right, value);
    case QueryFilter::Node::Not:
        return !evaluate(*node.left, value);
    case QueryFilter::Node::Compare:
        break;
    }
    // With a null value each operator gives false, even <>, so "A <> 'x'" does not match a row
    // where A is null.
    const QVariant v = value(node.field);
    if (!v.isValid() || v.isNull())
        return false; // a null compares as unknown
    int c;
    // The type of the literal, not of the field, picks the comparison. For a field holding 10, ">
    // 9" compares numbers and is true, while "> '9'" compares texts and is false, because the
    // character 1 sorts before 9.
    if (node.literal.metaType().id() == QMetaType::QString) {
        c = v.toString().compare(node.literal.toString(), Qt::CaseSensitive);
    } else {
        const double x = v.toDouble(), y = node.literal.toDouble();
        c = x < y ? -1 : (y < x ? 1 : 0);
    }
    if (node.op == QLatin1String("="))
        return c == 0;
    if (node.op == QLatin1String("<>"))
        return c != 0;
    if (node.op == QLatin1String("<"))
        return c < 0;
    if (node.op == QLatin1String(">"))
        return c > 0;
    if (node.op == QLatin1String("<="))
        return c <= 0;
    return c >= 0;
}

} // namespace

QueryFilter::QueryFilter(const QString& condition) : m_root(Parser(condition).parse()) {}

// Defined here because destroying the unique_ptr needs the complete Node, which the header only
// declares.
QueryFilter::~QueryFilter() = default;

bool QueryFilter::accepts(const FieldValue& value) const {
    return evaluate(*m_root, value);
}

} // namespace plat
