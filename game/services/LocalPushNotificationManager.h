// LocalPushNotificationManager: schedules the local notifications that
// invite the player back. The application delegate decides their names,
// texts, delays and sound when the program goes to the background
// (ScheduleReturnInvitations in ServicesLaunch.h) and hands a received
// notification's name back here.
//
// A scheduled record: fire date now plus the delay, the device's default
// time zone, the text, the sound (the platform's default when none is
// given), badge 1, and the user information {kNameKey: name}.
//
// One process-wide object without state, made on first use and never
// destroyed; constructing a second stops the program. Main thread only.
#pragma once

class LocalPushNotificationManager {
public:
    // The user-information key that holds a notification's name.
    static const char* const kNameKey;

    static LocalPushNotificationManager* GetInstance();

    // False, scheduling nothing, when the platform cannot make a notification.
    // A null name or text counts as empty; a null sound means the default.
    bool ScheduleLocalNotification(const char* name, const char* text, int delaySeconds, const char* soundFile);
    // Called with the name of a notification that arrived or launched the
    // program; the game does nothing with it.
    void HandleLocalNotification(const char* name);

    LocalPushNotificationManager(const LocalPushNotificationManager&) = delete;
    LocalPushNotificationManager& operator=(const LocalPushNotificationManager&) = delete;

private:
    LocalPushNotificationManager();
};
