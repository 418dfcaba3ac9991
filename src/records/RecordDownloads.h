/*
 * Declares the QObject for record downloads; the AppContext it refers to must outlive it.
 */
#pragma once

#include "mainwindow/AppContext.h"

#include <QObject>

namespace tq {

class RecordDownloads : public QObject
{
    Q_OBJECT
public:
    RecordDownloads(AppContext &ctx, QObject *parent = nullptr);

private:
    AppContext &m_ctx;
};

} // namespace tq
