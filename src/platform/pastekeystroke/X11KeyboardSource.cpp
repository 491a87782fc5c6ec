#include "X11KeyboardSource.h"

#include "platform/x11/XcbReply.h"

#include <QList>

#include <xcb/xinput.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace {

struct ConnectionClose
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

struct Device
{
    uint16_t id;
    uint16_t type;
    uint16_t attachment;
    bool enabled;
    // For a master keyboard: the device its keys come from now.
    std::optional<uint16_t> keySource;
};

QList<Device> devicesOf(const xcb_input_xi_query_device_reply_t *reply)
{
    QList<Device> devices;
    for (auto info = xcb_input_xi_query_device_infos_iterator(reply); info.rem > 0;
         xcb_input_xi_device_info_next(&info)) {
        Device device {info.data->deviceid, info.data->type, info.data->attachment, info.data->enabled != 0, {}};
        for (auto deviceClass = xcb_input_xi_device_info_classes_iterator(info.data); deviceClass.rem > 0;
             xcb_input_device_class_next(&deviceClass)) {
            if (deviceClass.data->type == XCB_INPUT_DEVICE_CLASS_TYPE_KEY)
                device.keySource = deviceClass.data->sourceid;
        }
        devices.append(device);
    }
    return devices;
}

const Device *findDevice(const QList<Device> &devices, uint16_t id)
{
    for (const Device &device : devices) {
        if (device.id == id)
            return &device;
    }
    return nullptr;
}

// The core keyboard: the server's first master keyboard. Further ones, which only a desktop
// with several pointers and keyboards of their own has, are not followed.
const Device *coreKeyboardOf(const QList<Device> &devices)
{
    for (const Device &device : devices) {
        if (device.type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD)
            return &device;
    }
    return nullptr;
}

} // namespace

uint8_t coreKeyboardSource()
{
    const std::unique_ptr<xcb_connection_t, ConnectionClose> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()))
        return 0;
    const xcb_query_extension_reply_t *input = xcb_get_extension_data(connection.get(), &xcb_input_id);
    if (!input || !input->present)
        return 0;
    XcbReply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        connection.get(), xcb_input_xi_query_version(connection.get(), 2, 0), nullptr));
    if (!version || version->major_version < 2)
        return 0;
    XcbReply<xcb_input_xi_query_device_reply_t> reply(xcb_input_xi_query_device_reply(
        connection.get(), xcb_input_xi_query_device(connection.get(), XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply)
        return 0;
    const QList<Device> devices = devicesOf(reply.get());
    const Device *coreKeyboard = coreKeyboardOf(devices);
    if (!coreKeyboard || !coreKeyboard->keySource)
        return 0;
    const Device *source = findDevice(devices, *coreKeyboard->keySource);
    if (!source || source->type != XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD || source->attachment != coreKeyboard->id
        || !source->enabled || source->id > UINT8_MAX)
        return 0;
    return static_cast<uint8_t>(source->id);
}
