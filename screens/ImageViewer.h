#pragma once
#include <QString>

class DataSet;

// Shows the picture of the data set's field in the picture viewer, modally.
void ShowImageViewer(DataSet *data, const QString &field);
