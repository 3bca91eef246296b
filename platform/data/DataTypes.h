/*
 * Plain value types shared by the data layer; both locate options stay off unless a caller sets
 * them.
 */
#pragma once

namespace plat {

enum class TDataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class TFieldKind { Data, Lookup, Calculated };
enum class TFieldType { String, Float, Integer, Currency, DateTime, AutoInc };

struct TLocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

} // namespace plat
