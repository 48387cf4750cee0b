#!/usr/bin/env python3
"""Writes the shipped declaration files and profile sets into data/ (run from the repository root).

The method files and MVAll are single-byte Windows-1251 text with CR LF line ends, as the manager reads
them; the profiles are private-profile files. Every profile holds each declared key with an allowed value,
so the start-up check finds nothing to repair in a freshly copied set.
"""
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "data")

ZIRFLOW2 = """\
ZirFlow2_ByBlock#2;ZIRFlow 2 - поблочный режим // Кадры строятся из целых блоков: быстрее, но грубее
ZirFlow2_GPU;ZIRFlow 2 - построение кадров на GPU // Требует видеоадаптер с OpenCL
ZirFlow2_Std;ZIRFlow 2 - стандартный // Построение кадров на центральном процессоре
---
ExAlgo;Шейдер интерполяции // Способ построения промежуточного кадра из векторов движения
-1;1. Простой;default
-2;2. Простой двунаправленный
-11;11. Быстрый
-13;13. Стандартный
-21;21. Оригинальный
-23;23. Усложненный
Ex1m;Режим интерполяции // Как распределяются промежуточные кадры между исходными
-2;2 - 2m
-1;1 - 1m
-3;3 - адаптивный режим;default
-0;0 - равномерная интерп.
ExBlend;Смена сцены // Что показывать на границе двух сцен
-false;0 - повторять
-true;1 - смешивать;default
Exml#1#2;Маскирование артефактов // Действует только с шейдерами 21 и 23
-0;0 - Отсутствует
-1280;1280 - Слабое
-320;320 - Ниже среднего
-100;100 - Стандартное;default
-80;80 - Среднее
-20;20 - Выше среднего
-10;10 - Высокое
ExSadml#1#2;Подавление площадных артефактов
-0;0 - Отсутствует;default
-1280;1280 - Слабое
-320;320 - Ниже среднего
-100;100 - Стандартное
-80;80 - Среднее
-20;20 - Выше среднего
-10;10 - Высокое
ExSadgamma#2;Резкость маски
-0.5;0.5 - Слабая
-1;1 - Обычная;default
-2;2 - Резкая
ExSATD#2;Оценка блоков по SATD // Точнее на шумном видео, но медленнее
-0;0 - Выключено;default
-1;1 - Включено
-2;2 - Включено с уточнением
ExRad#2;Радиус поиска векторов // Буква b - поиск в обе стороны, c - с учетом соседних блоков
-1p;1p - Малый
-2p;2p - Обычный;default
-3p;3p - Большой
-2pb;2pb - Обычный, в обе стороны
-2pc;2pc - Обычный, с соседними блоками
ExBlockSize;Размер блока // Меньший блок точнее, но требует больше вычислений
-8;8 - Малый
-16;16 - Обычный;default
-32;32 - Крупный
-16x8;16x8 - Плоский
ExSearch#1#2;Способ поиска векторов
-2;2 - Шестиугольниками;default
-3;3 - Нечетными мульти-шест.
-4;4 - Исчерпывающий
ExRadPel#2;Уточнение векторов в подпикселях
-0;0 - Нет
-1;1 - Обычное;default
-2;2 - Усиленное
ExPel;Точность векторов движения
-1;1 - Пиксель
-2;2 - Полпикселя;default
-4;4 - Четверть пикселя
Badsad#2;Порог плохого блока // Порог и число блоков. Знак минус включает замену плохих блоков
-1000:16;1000:16 - Строгий
-2000:24;2000:24 - Обычный;default
-3000:32;3000:32 - Мягкий
--2000:24;-2000:24 - Обычный с заменой блоков
"""

ZIRFLOW1 = """\
ZirFlow1_Std;ZIRFlow 1 - для слабых процессоров // Прежний модуль: меньше параметров, меньше нагрузка
---
ExAlgo;Шейдер интерполяции
-1;1. Простой;default
-2;2. Простой двунаправленный
-11;11. Быстрый
-13;13. Стандартный
Ex1m;Режим интерполяции
-2;2 - 2m
-1;1 - 1m
-3;3 - адаптивный режим;default
-0;0 - равномерная интерп.
ExBlend;Смена сцены
-false;0 - повторять
-true;1 - смешивать;default
ExBlockSize;Размер блока
-8;8 - Малый
-16;16 - Обычный;default
-32;32 - Крупный
ExSearch#1#2;Способ поиска векторов
-2;2 - Шестиугольниками;default
-3;3 - Нечетными мульти-шест.
-4;4 - Исчерпывающий
ExPel;Точность векторов движения
-1;1 - Пиксель;default
-2;2 - Полпикселя
Badsad#2;Порог плохого блока
-2000:24;2000:24 - Обычный;default
-3000:32;3000:32 - Мягкий
"""

MVALL = """\
ExMulti;Повышение частоты кадров // Числитель:знаменатель[:порядок кадров] или MON - до частоты монитора
-1;1 - Без изменения;default
-2:1;2:1 - Удвоение
-3:2;3:2 - В полтора раза
-5:2;5:2 - В два с половиной раза
-5:4;5:4 - На четверть
-MON;MON - До частоты монитора
-MON:2;MON:2 - До половины частоты монитора
ExDwnResize;Размер кадра на выходе // Уменьшение перед построением кадров снижает нагрузку
-NO_PARAM;Не менять;default
-0;0 - Исходный размер с прилипанием к экрану
-75;75 - Три четверти размера
-50;50 - Половина размера
-w1280;w1280 - Ширина 1280
-w1920;w1920 - Ширина 1920
-h720;h720 - Высота 720
-h1080;h1080 - Высота 1080
-MON100;MON100 - По размеру экрана
-MON75;MON75 - Три четверти экрана
ExConvertFps#1#2;Плавная смена частоты кадров при перемотке;false
ExRecalc#2;Повторное уточнение векторов
-false;Нет
-true;Да;default
TypeDist#2;Оценка расстояния между блоками
-0;0 - Сумма разностей;default
-1;1 - Сумма квадратов разностей
-2;2 - Смешанная
"""

SIZES = [("720x576", 0), ("1280x720", 1), ("1920x1080", 2), ("3840x2160", 3)]
RATES = ["23.976", "25", "29.97", "50", "59.94"]


def parse(text, table=None):
    """The declarations as the manager loads them: [(key, default)] in declaration order."""
    params = table if table is not None else [["ExMethod", ""]]
    in_params = table is not None
    for line in text.splitlines():
        if line.startswith("-"):
            if line == "---":
                in_params = True
                continue
            value = line[1:].split(";")[0].split("#")[0].strip()
            if ";default" in line:
                params[-1][1] = value
        elif not in_params:
            params[0][1] = line.split(";")[0].split("#")[0].strip()
        else:
            fields = line.split(";")
            key = fields[0].split("#")[0].strip()
            default = ""
            if len(fields) > 2:
                default = "0" if "false" in ";".join(fields[2:]) else "1"
            params.append([key, default])
    return params


def profile_text(declarations, values):
    lines = ["[main]"]
    for key, default in declarations:
        lines.append("%s=%s" % (key, values.get(key, default)))
    return "\r\n".join(lines) + "\r\n"


def reference_profile(cls, gpu, size_rank, rate):
    """Parameters for one profile of the reference set of class `cls` (1..5)."""
    high_rate = float(rate) > 30
    load = cls + (1 if gpu else 0) - size_rank - (1 if high_rate else 0)
    q = max(0, min(4, load))
    v = {}
    method = "ZirFlow2_GPU" if gpu else "ZirFlow2_Std"
    if not gpu and cls == 1 and size_rank >= 2:
        method = "ZirFlow1_Std"
    v["ExMethod"] = method
    v["ExMulti"] = "1" if high_rate and load < 1 else ("MON" if not high_rate else "MON:2" if load < 2 else "MON")
    v["ExAlgo"] = ["1", "2", "11", "13", "23"][q]
    if method == "ZirFlow1_Std" and v["ExAlgo"] == "23":
        v["ExAlgo"] = "13"
    v["ExBlockSize"] = ["32", "16", "16", "16", "8"][q]
    v["ExPel"] = ["1", "1", "2", "2", "2"][q]
    v["ExSearch"] = "3" if q >= 4 else "2"
    v["ExBlend"] = "false" if q == 0 else "true"
    v["ExSadml"] = "100" if q >= 3 else "0"
    v["ExRecalc"] = "true" if q >= 3 else "false"
    if load < 0:
        v["ExDwnResize"] = {3: "h1080", 2: "w1280", 1: "75"}.get(size_rank, "NO_PARAM")
        if load < -1 and size_rank == 3:
            v["ExDwnResize"] = "h720"
    return v


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def ansi(text):
    return text.replace("\n", "\r\n").encode("cp1251")


def main():
    methods = {"ZirFlow2": ZIRFLOW2, "ZirFlow1": ZIRFLOW1}
    for name, text in methods.items():
        write(os.path.join(ROOT, "ProfileCfg", name), ansi(text))
    write(os.path.join(ROOT, "ProfileCfgAll", "MVAll"), ansi(MVALL))

    declarations = {name: parse(MVALL, parse(text)) for name, text in methods.items()}
    profiles = os.path.join(ROOT, "Resources", "Profiles")
    sets = {}
    for cls in range(1, 6):
        for kind in ("cpu", "gpu"):
            folder = os.path.join(profiles, "Ref %d" % cls, kind)
            sets[(cls, kind)] = folder
            for size, rank in SIZES:
                for rate in RATES:
                    v = reference_profile(cls, kind == "gpu", rank, rate)
                    decl = declarations[v["ExMethod"].split("_")[0]]
                    write(os.path.join(folder, "%s@%s" % (size, rate)), profile_text(decl, v).encode("ascii"))
    # The default set, for a profile folder found empty: the middle class on the processor.
    for size, rank in SIZES:
        for rate in RATES:
            v = reference_profile(3, False, rank, rate)
            decl = declarations[v["ExMethod"].split("_")[0]]
            write(os.path.join(profiles, "%s@%s" % (size, rate)), profile_text(decl, v).encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
