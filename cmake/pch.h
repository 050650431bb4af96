// Precompiled for every target: the standard library and the Qt headers most files include.
#pragma once
#ifdef __cplusplus
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#endif
