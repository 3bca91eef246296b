#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace plat {

// A client-side filter condition: comparisons of a field with a literal
// (=, <>, <, >, <=, >=; 'text' or a number), joined by AND / OR / NOT and parentheses.
class QueryFilter {
public:
    using FieldValue = std::function<QVariant(const QString& fieldName)>;
    // Throws EDatabaseError for a condition it cannot read.
    explicit QueryFilter(const QString& condition);
    ~QueryFilter();
    bool accepts(const FieldValue& value) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

} // namespace plat
