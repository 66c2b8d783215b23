#pragma once

// Thrown by the typed reads of SPX_DataInput when the data ends inside a value.
class IO_Exception {
public:
    explicit IO_Exception(int value) : _value(value) {}
    int value() const { return _value; }

private:
    int _value;
};
