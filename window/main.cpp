#include "Form1.h"
#include "start_up.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    PrepareApplication(application);
    Form1 form;
    form.show();
    return application.exec();
}
