/*
 * A QObject that keeps the given context by reference, so the context must outlive it.
 */
#pragma once

#include "mainwindow/AppContext.h"

#include <QObject>

namespace tq {

class DataExport : public QObject
{
    Q_OBJECT
public:
    DataExport(AppContext &ctx, QObject *parent = nullptr);

private:
    AppContext &m_ctx;
};

} // namespace tq
