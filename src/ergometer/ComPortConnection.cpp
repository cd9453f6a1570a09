#include "ergometer/ComPortConnection.h"

ComPortConnection::~ComPortConnection() = default;
